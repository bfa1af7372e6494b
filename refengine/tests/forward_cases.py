"""Forwarded mail and quoted replies as Thunderbird, Gmail, Outlook and Apple Mail write them in
their interface languages, in plain text: the writer's own words above, then the program's
divider, header block or attribution line and the other person's text.

A row is (program and language, session language, own words, the rest): a mail's body is the
own words, an empty line and the rest; only the own words are the user's writing."""

ROWS = [
    ("Thunderbird de forward", "en",
     "Hallo zusammen,\n\nich leite euch die Bestätigung weiter. Bitte prüft bis Donnerstag, ob die Mengen "
     "stimmen und ob die Rampe frei ist.",
     "-------- Weitergeleitete Nachricht --------\nBetreff: \tAuftragsbestätigung 4471\n"
     "Datum: \tTue, 12 Mar 2024 09:41:07 +0100\nVon: \tKarolin Seidel <k.seidel@hanse-paletten.example>\n"
     "An: \tEinkauf <einkauf@example.de>\n\n\n\nSehr geehrte Damen und Herren,\n\nanbei erhalten Sie die "
     "Auftragsbestätigung für vierzig Europaletten. Die Anlieferung erfolgt Mittwoch früh.\n\n"
     "Mit freundlichen Grüßen\nKarolin Seidel\nHanse Paletten GmbH"),
    ("Gmail de forward", "en",
     "Zur Info: das Angebot für das Dach ist gekommen. Ich finde den Preis in Ordnung, was meint ihr dazu?",
     "---------- Weitergeleitete Nachricht ---------\nVon: Benedikt Haas <b.haas@dachdecker-haas.example>\n"
     "Date: Mo., 11. März 2024 um 16:20 Uhr\nSubject: Angebot Dachsanierung\nTo: <info@example.de>\n\n\n"
     "Guten Tag,\n\nwie besprochen schicke ich Ihnen unser Angebot für die Sanierung der Dachfläche über "
     "der Garage. Das Gerüst stellen wir selbst.\n\nBeste Grüße\nBenedikt Haas"),
    ("Outlook de reply", "en",
     "Ich übernehme den Samstag, ab zehn Uhr bin ich vor Ort und bringe die neuen Prospekte mit.",
     "________________________________\nVon: Wiebke Brandes <w.brandes@example.de>\n"
     "Gesendet: Montag, 11. März 2024 14:03\nAn: Team Vertrieb <vertrieb@example.de>\n"
     "Betreff: Messestand Hannover\n\nHallo,\n\nwer von euch kann am Samstag den Stand betreuen? "
     "Ich selbst bin erst Sonntag wieder da.\n\nGruß Wiebke"),
    ("Apple Mail de reply", "en",
     "Mittwoch passt mir gut, dann sehen wir uns um halb drei im kleinen Besprechungsraum.",
     "Am 11.03.2024 um 18:12 schrieb Ruprecht Lange <r.lange@example.de>:\n\n> Können wir das Treffen "
     "auf Mittwoch verschieben?\n> Am Dienstag bin ich leider beim Kunden in Kassel."),
    ("Thunderbird fr forward", "en",
     "Voici le devis que nous attendions. Peux-tu vérifier les dimensions avant que je réponde ?",
     "-------- Message transféré --------\nSujet : \tDevis menuiserie\n"
     "Date : \tMon, 11 Mar 2024 10:02:33 +0100\nDe : \tGhislaine Moreau <g.moreau@atelier-moreau.example>\n"
     "Pour : \tAtelier <atelier@example.fr>\n\n\n\nBonjour,\n\nveuillez trouver notre proposition pour les "
     "trois fenêtres en chêne, pose comprise.\n\nCordialement,\nGhislaine Moreau"),
    ("Outlook fr reply", "en",
     "Nous avons relancé le transporteur ce matin, la livraison partira demain sans faute.",
     "De\u00a0: Thibault Garnier <t.garnier@example.fr>\nEnvoyé\u00a0: lundi 11 mars 2024 15:47\n"
     "À\u00a0: Service client <client@example.fr>\nObjet\u00a0: Retard de livraison\n\nBonjour,\n\n"
     "ma commande de la semaine dernière n'est toujours pas arrivée. Pouvez-vous me dire où elle en est ?\n\n"
     "Thibault Garnier"),
    ("Gmail fr reply, attribution wrapped", "en",
     "Oui, la salle du rez-de-chaussée est libre jeudi toute la matinée, je la réserve pour nous.",
     "Le lun. 11 mars 2024 à 09:30, Solène Fabre <solene.fabre@example.fr> a\nécrit :\n\n"
     "> Bonjour,\n> est-ce qu'une salle est libre jeudi matin pour l'atelier ?\n> Merci, Solène"),
    ("Thunderbird es forward", "en",
     "Os reenvío la factura de febrero para que la registréis antes del cierre del mes.",
     "-------- Mensaje reenviado --------\nAsunto: \tFactura de febrero\n"
     "Fecha: \tTue, 12 Mar 2024 11:05:44 +0100\nDe: \tInmaculada Torres <itorres@suministros-torres.example>\n"
     "Para: \tPedidos <pedidos@example.es>\n\n\n\nBuenos días,\n\nadjunto la factura correspondiente al "
     "suministro de febrero. El pago vence a treinta días.\n\nUn saludo,\nInmaculada Torres"),
    ("Outlook es reply", "en",
     "Confirmado, el pedido sale del almacén el jueves y os mando el número de seguimiento en cuanto lo tenga.",
     "De: Leandro Ibáñez <l.ibanez@example.es>\nEnviado: martes, 12 de marzo de 2024 12:40\n"
     "Para: Compras <compras@example.es>\nCC: Almacén <almacen@example.es>\nAsunto: RE: Pedido 2291\n\n"
     "Hola,\n\n¿podéis confirmar cuándo sale el pedido? El cliente pregunta cada día.\n\nGracias,\nLeandro"),
    ("Apple Mail es reply", "en",
     "La reunión empieza a las diez y media en la sala grande del segundo piso.",
     "El 12 mar 2024, a las 13:15, Consuelo Vidal <c.vidal@example.es> escribió:\n\n"
     "> ¿Podéis confirmar la hora de la reunión de mañana?\n> Tengo que reservar el tren."),
    ("Gmail it reply, attribution wrapped", "en",
     "Il sopralluogo va bene per venerdì mattina, porto io le planimetrie aggiornate.",
     "Il giorno mar 12 mar 2024 alle ore 14:22 Ottavio Marchetti <\no.marchetti@example.it> ha scritto:\n\n"
     "> Buongiorno,\n> possiamo fissare il sopralluogo in cantiere per venerdì?\n> Saluti, Ottavio"),
    ("Outlook it forward", "en",
     "Ti giro il verbale del sopralluogo, controlla soprattutto la parte sugli impianti.",
     "-----Messaggio originale-----\nDa: Benedetta Serra <b.serra@example.it>\n"
     "Inviato: martedì 12 marzo 2024 15:10\nA: Ufficio tecnico <tecnico@example.it>\n"
     "Oggetto: Verbale sopralluogo\n\nBuonasera,\n\nin allegato il verbale firmato dal direttore dei lavori.\n\n"
     "Cordiali saluti\nBenedetta Serra"),
    ("Thunderbird nl reply", "en",
     "Prima, dan zet ik de levering voor volgende week dinsdag in de planning.",
     "Op 12-03-2024 om 16:05 schreef Geert Jansen:\n> Hoi,\n>\n> kan de levering een week later komen? "
     "Ons magazijn is nog vol.\n>\n> Groet, Geert"),
    ("Outlook nl forward", "en",
     "Hierbij het rooster voor april, graag voor vrijdag je opmerkingen doorgeven.",
     "-----Oorspronkelijk bericht-----\nVan: Femke Bakker <f.bakker@example.nl>\n"
     "Verzonden: dinsdag 12 maart 2024 16:30\nAan: Planning <planning@example.nl>\nOnderwerp: Rooster april\n\n"
     "Hallo allemaal,\n\nin de bijlage staat het concept van het rooster. Wijzigingen graag via mij.\n\n"
     "Met vriendelijke groet,\nFemke Bakker"),
    ("Gmail pt reply, attribution wrapped", "en",
     "Podemos sim adiantar a entrega para segunda-feira, já falei com a transportadora.",
     "Em ter., 12 de mar. de 2024 às 17:45, Rosângela Prado <\nrosangela.prado@example.com.br> escreveu:\n\n"
     "> Olá,\n> seria possível adiantar a entrega para segunda?\n> Abraços, Rosângela"),
    ("Outlook pt reply", "en",
     "A nota fiscal já foi emitida hoje cedo e segue em anexo com o boleto.",
     "De: Wagner Teixeira <w.teixeira@example.com.br>\nEnviado: terça-feira, 12 de março de 2024 18:02\n"
     "Para: Financeiro <financeiro@example.com.br>\nAssunto: Nota fiscal 8812\n\nBoa tarde,\n\n"
     "ainda não recebemos a nota fiscal do pedido. Podem verificar?\n\nAtt.,\nWagner Teixeira"),
    ("Apple Mail pt forward", "en",
     "Segue a cotação do frete que recebi, me parece cara demais para esse trecho.",
     "Início da mensagem encaminhada:\n\nDe: Djalma Rezende <d.rezende@example.com.br>\n"
     "Assunto: Cotação de frete\nData: 12 de março de 2024 às 18:20:11 BRT\n"
     "Para: Logística <logistica@example.com.br>\n\nPrezados,\n\nsegue nossa cotação para o trecho "
     "Campinas a Recife, com coleta em dois dias.\n\nDjalma"),
    ("Gmail en reply, attribution wrapped", "en",
     "That works for me, I will bring the signed copies to the meeting on Thursday.",
     "On Tue, Mar 12, 2024 at 9:14 AM Harriet Pembroke <harriet.pembroke@example.co.uk>\nwrote:\n\n"
     "> Could you bring the signed copies on Thursday?\n> Thanks, Harriet"),
    ("Outlook en forward", "en",
     "Forwarding this for the file, no action needed from your side for now.",
     "From: Desmond Achterberg <d.achterberg@example.com>\nSent: Tuesday, March 12, 2024 10:20 AM\n"
     "To: Accounts <accounts@example.com>\nSubject: Remittance advice\n\nHello,\n\nplease find the "
     "remittance advice for invoice 3317 attached.\n\nRegards,\nDesmond"),
    ("Thunderbird ja forward", "ja",
     "お疲れさまです。納品日の連絡が届きましたので転送します。倉庫の予定に入れてください。",
     "-------- 転送メッセージ --------\n件名: \t納品日のご連絡\n日付: \tTue, 12 Mar 2024 10:00:00 +0900\n"
     "差出人: \t高畑 由紀 <takahata@example.jp>\n宛先: \t購買部 <kobai@example.jp>\n\n\n\n"
     "いつもお世話になっております。ご注文の部品は来週火曜日に納品いたします。\n\n高畑"),
    ("Gmail ja reply", "ja",
     "承知しました。金曜日の午後でしたら会議室を押さえておきます。資料は前日までに送ります。",
     "2024年3月12日(火) 11:20 長谷部 修 <hasebe@example.jp>:\n\n> 打ち合わせを金曜日に変更できますか。\n"
     "> よろしくお願いします。"),
    ("Outlook ja reply", "ja",
     "ご連絡ありがとうございます。見積書の内容で進めてください。発注書は明日お送りします。",
     "________________________________\n差出人: 森永 千尋 <morinaga@example.jp>\n送信日時: 2024年3月12日 12:05\n"
     "宛先: 営業部 <eigyo@example.jp>\n件名: 見積書の件\n\nお世話になっております。見積書を添付いたします。"
     "ご確認のほどよろしくお願いいたします。\n\n森永"),
    ("Gmail pl reply", "en",
     "Dziękuję, zamówienie potwierdzam i proszę o wysyłkę jeszcze w tym tygodniu.",
     "wt., 12 mar 2024 o 09:12 Zbigniew Mazur <z.mazur@example.pl> napisał(a):\n\n"
     "> Dzień dobry,\n> czy potwierdzają Państwo zamówienie?\n> Pozdrawiam, Zbigniew"),
    ("Outlook zh forward", "ja",
     "转发给你，请核对一下报价单上的数量，明天上午之前回复我。",
     "-----原始邮件-----\n发件人: 刘洋 <liu.yang@example.cn>\n发送时间: 2024年3月12日 9:12\n"
     "收件人: 采购部 <caigou@example.cn>\n主题: 报价单\n\n您好，附件是本月的报价单，请查收。谢谢！\n刘洋"),
]
