"""Forwarded mail and quoted replies as Thunderbird, Gmail, Outlook and Apple Mail write them in
their interface languages, in languages no word list of the engine's holds and in words no
language has, in plain text: the writer's own words above, then the program's divider, header
block or attribution line and the other person's text.

A row of ROWS is (program and language, session language, own words, the rest): a mail's body is
the own words, an empty line and the rest; only the own words are the user's writing. A row of
QUOTED is (what it shows, session language, body, the user's own text of it): replies written
between the lines they quote. OWN_FIELDS holds the user's own mail with "label: value" lines."""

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
    # The Nordic languages, Finnish, Turkish and Russian.
    ("Gmail sv forward", "en",
     "Hej! Jag skickar vidare offerten från snickaren. Kan du titta på priset för köksluckorna före fredag?",
     "---------- Vidarebefordrat meddelande ---------\nFrån: Sixten Lundgren <sixten@lundgrens-snickeri.example>\n"
     "Date: tis 12 mars 2024 kl 10:42\nSubject: Offert köksluckor\nTo: <info@example.se>\n\n\nHej,\n\nhär kommer "
     "offerten på tolv köksluckor i ek, monterade och klara.\n\nMed vänliga hälsningar\nSixten Lundgren"),
    ("Apple Mail sv forward", "en",
     "Hyran för april är betald nu, kvittot ligger i pärmen på kontoret.",
     "Vidarebefordrat brev:\n\nFrån: Ebba Lindholm <ebba.lindholm@example.se>\nÄmne: Hyra april\n"
     "Datum: 12 mars 2024 15:44:10 CET\nTill: Kontoret <kontor@example.se>\n\nHej, påminnelse om hyran för april."),
    ("Outlook da reply", "en",
     "Vi sender varerne på torsdag, og fakturaen følger med i pakken.",
     "-----Oprindelig meddelelse-----\nFra: Birthe Kjærgaard <birthe.k@example.dk>\nSendt: 12. marts 2024 11:03\n"
     "Til: Salg <salg@example.dk>\nEmne: Levering\n\nHej,\n\nhvornår kan I levere de tre paller?\n\n"
     "Venlig hilsen\nBirthe Kjærgaard"),
    ("Gmail da reply", "en",
     "Fredag passer fint, så flytter jeg mødet til klokken ti i det store lokale.",
     "Den tir. 12. mar. 2024 kl. 16.05 skrev Mads Rasmussen <mads.rasmussen@example.dk>:\n\n"
     "> Kan vi flytte mødet til fredag?\n> Hilsen Mads"),
    ("Thunderbird nb forward", "en",
     "Her er bekreftelsen fra verkstedet. Bilen er klar til henting på mandag.",
     "-------- Videresendt melding --------\nEmne: \tBekreftelse service\nDato: \tTue, 12 Mar 2024 12:18:40 +0100\n"
     "Fra: \tTorleif Haugland <torleif@haugland-bil.example>\nTil: \tFirmapost <post@example.no>\n\n\n\nHei,\n\n"
     "servicen på bilen er ferdig, og den kan hentes på mandag etter klokken åtte.\n\nMvh\nTorleif Haugland"),
    ("Outlook fi forward", "en",
     "Välitän tämän tiedoksi. Tarkistatko laskun summat ennen torstaita?",
     "Lähettäjä: Aino Järvinen <aino.jarvinen@example.fi>\nLähetetty: tiistai 12. maaliskuuta 2024 13.05\n"
     "Vastaanottaja: Kirjanpito <kirjanpito@example.fi>\nAihe: Lasku 5521\n\nHei,\n\nliitteenä maaliskuun lasku. "
     "Eräpäivä on kuun lopussa.\n\nTerveisin\nAino Järvinen"),
    ("Gmail fi reply", "en",
     "Torstai käy hyvin, varaan neuvotteluhuoneen kahdeksi tunniksi ja tuon mukanani uudet piirustukset.",
     "ti 12. maalisk. 2024 klo 13.20 Oskari Heinonen (oskari.heinonen@example.fi) kirjoitti:\n\n"
     "> Sopiiko palaveri torstaina iltapäivällä?\n> Oskari"),
    ("Gmail tr forward", "en",
     "Tedarikçiden gelen teklifi iletiyorum, fiyatlar geçen yıla göre biraz yüksek.",
     "---------- Yönlendirilmiş ileti ---------\nGönderen: Emre Yıldırım <emre@yildirim-tekstil.example>\n"
     "Date: 12 Mar 2024 Sal, 14:10\nSubject: Fiyat teklifi\nTo: <satinalma@example.com.tr>\n\n\nMerhaba,\n\n"
     "istediğiniz kumaşlar için fiyat teklifimiz ektedir.\n\nSaygılarımla\nEmre Yıldırım"),
    ("Outlook tr reply", "en",
     "Ödeme bu sabah yapıldı, dekontu ekte gönderiyorum ve faturayı da arşive kaldırdım.",
     "Kimden: Elif Aksoy <elif.aksoy@example.com.tr>\nGönderildi: 12 Mart 2024 Salı 14:30\n"
     "Kime: Muhasebe <muhasebe@example.com.tr>\nKonu: Ödeme\n\nMerhaba,\n\nmart faturasının ödemesi yapıldı mı?\n\n"
     "İyi çalışmalar\nElif Aksoy"),
    ("Outlook ru forward", "en",
     "Пересылаю счёт от поставщика. Проверь, пожалуйста, сумму до пятницы.",
     "-----Исходное сообщение-----\nОт: Светлана Воронцова <s.vorontsova@example.ru>\n"
     "Отправлено: 12 марта 2024 г. 15:02\nКому: Бухгалтерия <buh@example.ru>\nТема: Счёт 318\n\nДобрый день!\n\n"
     "Во вложении счёт за март.\n\nС уважением,\nСветлана Воронцова"),
    ("Thunderbird ru reply", "en",
     "Отчёт будет готов в среду, я пришлю его сразу после проверки.",
     "12.03.2024 15:20, Григорий Соболев пишет:\n> Когда будет готов отчёт за квартал?\n> Григорий"),
    ("Gmail ru reply", "en",
     "Да, машина придёт к складу в девять утра.",
     "вт, 12 мар. 2024 г. в 15:40, Ярослава Миронова <yaroslava.mironova@example.ru>:\n\n"
     "> Во сколько приедет машина за товаром?"),
    # Header blocks with names and no addresses, and an undated attribution: only the word lists
    # tell them.
    ("Outlook sv reply, names without addresses", "en",
     "Jag tar kontakt med snickaren i morgon och frågar om leveransen.",
     "Från: Sixten Lundgren\nSkickat: den 12 mars 2024 10:42\nTill: Info\nÄmne: SV: Offert köksluckor\n\n"
     "Hej, har ni hunnit titta på offerten?\n\nSixten"),
    ("Outlook da forward, names without addresses", "en",
     "Til orientering: leverandøren har flyttet leveringen en uge.",
     "Fra: Birthe Kjærgaard\nSendt: 12. marts 2024 11:03\nTil: Salg\nEmne: Ny leveringsdato\n\n"
     "Leveringen kommer først i uge tolv."),
    ("Thunderbird fi reply, undated", "en",
     "Torstai sopii hyvin, tulen paikalle kello kymmenen ja otan avaimet mukaan.",
     "Oskari Heinonen kirjoitti:\n> Sopiiko torstai aamupäivällä?"),
    ("Outlook tr forward, names without addresses", "en",
     "Bilginize: depo cumartesi günü sayım nedeniyle kapalı olacak, siparişleri pazartesiye bırakalım.",
     "Kimden: Elif Aksoy\nGönderildi: 12 Mart 2024 Salı 14:30\nKime: Depo\nKonu: Cumartesi\n\n"
     "Cumartesi günü depoda sayım yapılacak."),
    ("Outlook ru reply, names without addresses", "en",
     "Сумма верная, счёт можно оплачивать сегодня, а копию я положу в папку отдела.",
     "От: Светлана Воронцова\nОтправлено: 12 марта 2024 г. 15:02\nКому: Бухгалтерия\nТема: Счёт 318\n\n"
     "Проверьте, пожалуйста, сумму в счёте."),
    # Greek, which no word list holds, and words no language has, in each program's layout.
    ("Outlook el forward", "en",
     "Forwarding the offer from the printer; the price looks right to me.",
     "Από: Νίκος Παπαδάκης <n.papadakis@example.gr>\nΑπεστάλη: Τρίτη, 12 Μαρτίου 2024 10:15 πμ\n"
     "Προς: Γραφείο <office@example.gr>\nΘέμα: Προσφορά\n\nΚαλημέρα,\n\nσας στέλνω την προσφορά για τα φυλλάδια.\n\n"
     "Νίκος Παπαδάκης"),
    ("invented words, Gmail's layout", "en",
     "Here is the winter quote from the supplier. Could you check the freight line before Monday?",
     "---------- Plorvik senderat ---------\nZendo: Marek Vollan <m.vollan@example.net>\nTarvu: 4 Brell 2024 kl 14:07\n"
     "Umbar: Kvotering vinter\nKesh: <office@example.com>\n\n\nHej Tarn,\n\ndet kvotering fur vinterzet ist bijlagd.\n\n"
     "Marek Vollan"),
    ("invented words, Outlook's layout without a divider", "en",
     "The delivery comes on Friday, so the loading bay has to stay clear that morning.",
     "Zendo: Orsola Quennick <o.quennick@example.org>\nVarbent: Tirsdei 4 Brell 2024 09:31\n"
     "Kesh: Office <office@example.com>\nUmbar: Leveranz\n\nGudag,\n\nleveranz kommst Fredei na de middag.\n\nOrsola"),
    ("invented words, Apple Mail's layout", "en",
     "The new schedule is below; the only change is the Thursday shift.",
     "Plorvik skrendo bal:\n\nZendo: Ivo Pastrick <ivo.pastrick@example.org>\nUmbar: Skedul\n"
     "Tarvu: 4 Brell 2024 kl 16:55:02 CET\nKesh: Office <office@example.com>\n\nSkedul fur Brell ist neu gemakt."),
    ("invented words, Thunderbird's layout", "en",
     "Please file this with the contracts; nothing needs answering.",
     "~~~~~~~~ Vrellik nostrum ~~~~~~~~\nUmbar: \tKontrakt\nTarvu: \tTue, 4 Brell 2024 11:02:17 +0100\n"
     "Zendo: \tHalvard Esk <h.esk@example.org>\nKesh: \tOffice <office@example.com>\n\n\n\nDe kontrakt ist signert."),
    ("invented attribution verb", "en",
     "Friday is fine, the scaffold comes down that afternoon.",
     "Tarvu 4 Brell 2024, Ilse Vranken <ilse.vranken@example.org> blorfde:\n\n"
     "> Gaat het lukken voor vrijdag?\n> Ilse"),
    # Rules only the word lists hold: a header block with neither address nor date, Dutch's
    # attribution verb without a date, and with a date over a quote taken out.
    ("Outlook zh-Hans without a divider or an address", "ja",
     "请把这份报价转给财务，今天之内确认金额。",
     "发件人: 周敏\n收件人: 采购部\n主题: 本月报价\n\n您好，这是本月的报价单，请查收。"),
    ("Thunderbird nl reply, undated", "en",
     "De monteur komt morgen om negen uur, ik heb het net bevestigd.",
     "Marijke Dekker schreef:\n> Komt de monteur morgen of overmorgen?\n> Groet, Marijke"),
    ("Thunderbird nl reply, quote taken out", "en",
     "Het contract is getekend en ligt klaar om op te halen.",
     "Op 13-03-2024 om 08:40 schreef Joost Verbeek:"),
    # Outlook's header of a known contact, names without addresses, under its rule of underscores
    # or its divider in the user's language: none of these languages is in a word list. After a
    # rule, a long reply is no signature.
    ("Outlook cs reply, names only", "en",
     "Nabídku jsem prošel, cena za okna je v pořádku a můžeme objednat.",
     "-----Původní zpráva-----\nOd: Jan Novák\nOdesláno: úterý 12. března 2024 10:15\nKomu: Petra Dvořáková\n"
     "Předmět: Nabídka na okna\n\nDobrý den,\n\nposílám cenovou nabídku na výměnu oken v přízemí.\n\n"
     "S pozdravem\nJan Novák"),
    ("Outlook sk forward, names only", "en",
     "Posielam ďalej faktúru od dodávateľa, prosím skontroluj sumu.",
     "-----Pôvodná správa-----\nOd: Zuzana Hrušková\nOdoslané: streda 13. marca 2024 9:40\nKomu: Marek Baláž\n"
     "Predmet: Faktúra za február\n\nDobrý deň,\n\nv prílohe je faktúra za február so splatnosťou tridsať dní.\n\n"
     "Zuzana"),
    ("Outlook hu reply, names only", "en",
     "Köszönöm, az árajánlatot elfogadjuk, a megrendelőt holnap küldöm.",
     "-----Eredeti üzenet-----\nFeladó: Kovács Péter\nElküldve: 2024. március 12., kedd 10:15\nCímzett: Nagy Eszter\n"
     "Tárgy: Árajánlat\n\nKedves Eszter!\n\nMellékelten küldöm az árajánlatot a tetőjavításra.\n\nÜdvözlettel:\n"
     "Kovács Péter"),
    ("Outlook ro reply, names only", "en",
     "Mulțumesc, oferta este bună, confirm comanda până vineri.",
     "-----Mesaj original-----\nDe la: Andrei Popescu\nTrimis: marți, 12 martie 2024 10:15\nCătre: Ioana Ionescu\n"
     "Subiect: Ofertă mobilier\n\nBună ziua,\n\nvă trimit oferta pentru mobilierul de birou, cu livrare inclusă.\n\n"
     "Cu stimă,\nAndrei Popescu"),
    ("Outlook bg reply, names only, a long reply under the rule", "en",
     "Благодаря, ще платим фактурата още днес и ще ви изпратим потвърждение.",
     "________________________________\nОт: Георги Иванов\nИзпратено: вторник, 12 март 2024 г. 10:15\n"
     "До: Мария Петрова\nТема: Фактура за март\n\nЗдравейте,\n\nизпращам ви фактурата за март.\n"
     "Сумата е за трите доставки.\nПървата беше на пети март.\nВтората беше на дванадесети.\n"
     "Третата ще бъде в петък.\nМоля, потвърдете получаването.\nПлащането е до края на месеца.\n"
     "Ако имате въпроси, обадете се.\n\nПоздрави,\nГеорги Иванов"),
    ("Outlook hr forward, names only", "en",
     "Prosljeđujem ponudu za popravak krova, javi mi što misliš.",
     "-----Izvorna poruka-----\nŠalje: Ivan Horvat\nPoslano: utorak, 12. ožujka 2024. 10:15\nPrima: Ana Kovačević\n"
     "Predmet: Ponuda za krov\n\nPoštovana,\n\nu privitku je ponuda za popravak krova s materijalom.\n\n"
     "Lijep pozdrav,\nIvan Horvat"),
    ("Outlook sl reply, names only, a long reply under the rule", "en",
     "Hvala, termin v četrtek dopoldne mi ustreza in poročilo prinesem s seboj.",
     "________________________________\nOd: Matej Kranjc\nPoslano: torek, 12. marec 2024 10:15\nZa: Nina Zupančič\n"
     "Zadeva: Sestanek o projektu\n\nPozdravljeni,\n\npredlagam sestanek v četrtek dopoldne.\n"
     "Pogovorili bi se o rokih.\nPotem še o proračunu.\nIn o novih sodelavcih.\nPrinesite zadnje poročilo.\n"
     "Sestanek bo v sejni sobi.\nTrajal bo približno dve uri.\nKava bo pripravljena.\n\nLep pozdrav,\n"
     "Matej Kranjc"),
    ("Outlook uk forward, names only", "en",
     "Пересилаю рахунок від постачальника, перевір, будь ласка, суму.",
     "-----Оригінальне повідомлення-----\nВід: Олена Коваленко\nНадіслано: вівторок, 12 березня 2024 р. 10:15\n"
     "Кому: Андрій Шевченко\nТема: Рахунок за березень\n\nДобрий день,\n\nу вкладенні рахунок за березень.\n\n"
     "З повагою,\nОлена Коваленко"),
    ("Outlook el reply, names only, a long reply under the rule", "en",
     "Ευχαριστώ, η προσφορά είναι εντάξει και προχωράμε με την εκτύπωση αμέσως.",
     "________________________________\nΑπό: Νίκος Παπαδάκης\nΣτάλθηκε: Τρίτη, 12 Μαρτίου 2024 10:15 πμ\n"
     "Προς: Ελένη Γεωργίου\nΘέμα: Προσφορά για φυλλάδια\n\nΚαλημέρα σας,\n\nσας στέλνω την προσφορά.\n"
     "Αφορά χίλια φυλλάδια.\nΗ εκτύπωση είναι έγχρωμη.\nΤο χαρτί είναι γυαλιστερό.\nΗ παράδοση γίνεται σε μια εβδομάδα.\n"
     "Η τιμή περιλαμβάνει τον φόρο.\nΗ πληρωμή γίνεται με την παράδοση.\nΠεριμένω την απάντησή σας.\n\n"
     "Με εκτίμηση,\nΝίκος Παπαδάκης"),
    ("Outlook is reply, names only, a dotted label", "en",
     "Takk fyrir, ég sæki pakkann á föstudaginn eftir hádegi á skrifstofuna.",
     "-----Upprunaleg skilaboð-----\nFrá: Jón Guðmundsson\nDags.: þriðjudagur, 12. mars 2024 10:15\n"
     "Til: Sigríður Jónsdóttir\nEfni: Pakkinn\n\nSæl Sigríður,\n\npakkinn er kominn og bíður á skrifstofunni.\n\n"
     "Kveðja,\nJón"),
    ("Outlook lt reply, names only", "en",
     "Ačiū, pasiūlymas mums tinka, o užsakymą patvirtinsiu rytoj iš ryto.",
     "-----Originalus pranešimas-----\nNuo: Tomas Kazlauskas\nIšsiųsta: 2024 m. kovo 12 d. 10:15\n"
     "Kam: Rūta Petrauskienė\nTema: Pasiūlymas\n\nLaba diena,\n\nsiunčiu pasiūlymą dėl biuro baldų.\n\n"
     "Pagarbiai,\nTomas Kazlauskas"),
    ("Outlook lv reply, names only, a long reply under the rule", "en",
     "Paldies, piegāde pirmdien no rīta mums der, vietu sagatavosim laicīgi.",
     "________________________________\nNo: Jānis Bērziņš\nNosūtīts: otrdiena, 2024. gada 12. martā 10:15\n"
     "Kam: Ilze Kalniņa\nTēma: Piegāde\n\nLabdien,\n\npiegāde būs pirmdien no rīta.\nKravā ir divas paletes.\n"
     "Šoferis piezvanīs iepriekš.\nLūdzu, sagatavojiet vietu.\nRēķins būs kravā.\nSamaksa trīsdesmit dienās.\n"
     "Jautājumus sūtiet man.\nPaldies par sadarbību.\n\nAr cieņu,\nJānis Bērziņš"),
    ("Outlook et forward, names only", "en",
     "Saadan edasi pakkumise, vaata palun hind ja tarneaeg enne reedet üle.",
     "-----Algsõnum-----\nSaatja: Mart Tamm\nSaadetud: teisipäev, 12. märts 2024 10:15\nAdressaat: Kadri Saar\n"
     "Teema: Pakkumine\n\nTere,\n\nsaadan pakkumise kontorimööbli kohta.\n\nLugupidamisega\nMart Tamm"),
    ("Outlook ar reply, names only, Arabic-Indic digits", "en",
     "شكراً، العرض مناسب لنا وسنرسل أمر الشراء غداً صباحاً إلى قسم المبيعات.",
     "-----الرسالة الأصلية-----\nمن: أحمد الخطيب\nتاريخ الإرسال: الثلاثاء، ١٢ مارس ٢٠٢٤ ١٠:١٥ ص\n"
     "إلى: سارة المنصوري\nالموضوع: عرض سعر\n\nمرحباً،\n\nنرسل لكم عرض السعر الخاص بالأثاث المكتبي.\n\n"
     "مع التحية،\nأحمد الخطيب"),
    ("Outlook he reply, names only, a long reply under the rule", "en",
     "תודה, ההצעה מתאימה לנו ונאשר אותה מחר בבוקר אחרי הישיבה.",
     "________________________________\nמאת: דנה לוי\nנשלח: יום שלישי 12 מרץ 2024 10:15\nאל: יוסי כהן\n"
     "נושא: הצעת מחיר\n\nשלום יוסי,\n\nמצורפת הצעת המחיר.\nהיא כוללת את ההובלה.\nוגם את ההתקנה.\n"
     "המחיר תקף לחודש.\nהתשלום בשלושה תשלומים.\nהאספקה תוך שבועיים.\nאפשר לתאם ביקור.\nאשמח לשמוע ממך.\n\n"
     "בברכה,\nדנה לוי"),
    ("Outlook mt forward, names only", "en",
     "Qed nibgħatlek l-offerta, iċċekkja l-prezz u d-data tal-kunsinna jekk jogħġbok.",
     "-----Messaġġ oriġinali-----\nMinn: Joseph Borg\nMibgħut: It-Tlieta, 12 ta' Marzu 2024 10:15\n"
     "Lil: Maria Camilleri\nSuġġett: Offerta\n\nBonġu,\n\nqed nibgħatlek l-offerta għall-għamara tal-uffiċċju.\n\n"
     "Sellimli,\nJoseph Borg"),
    ("Outlook ga reply, names only, a long reply under the rule", "en",
     "Go raibh maith agat, oireann Déardaoin dom agus tabharfaidh mé an tuarascáil liom.",
     "________________________________\nÓ: Seán Ó Briain\nSeolta: Dé Máirt 12 Márta 2024 10:15\n"
     "Chuig: Aoife Ní Bhriain\nÁbhar: Cruinniú\n\nA Aoife,\n\nar mhaith leat bualadh le chéile Déardaoin?\n"
     "Tá an tuarascáil réidh.\nTá na figiúirí nua ann.\nBeidh an seomra saor ag a deich.\nTabharfaidh mé caife.\n"
     "Beidh Máire ann freisin.\nNí thógfaidh sé ach uair an chloig.\nInis dom más féidir leat.\n\n"
     "Le meas,\nSeán"),
    # More fields than six under the divider (a copy, the importance, the attachments); Georgian,
    # whose letters Unicode counts as small ones, though ordinary text writes no capitals.
    ("Outlook lv forward, names only, seven fields under the divider", "en",
     "Pārsūtu tāmi par jumta remontu, lūdzu, apskati summu līdz ceturtdienai.",
     "-----Sākotnējais ziņojums-----\nNo: Andris Ozols\nNosūtīts: pirmdiena, 2025. gada 3. februārī 08:50\n"
     "Kam: Laura Liepa\nKopija: Kristaps Vītols\nTēma: Tāme jumtam\nSvarīgums: Augsts\nPielikumi: tame.pdf\n\n"
     "Sveika, Laura!\n\npielikumā ir tāme jumta remontam.\n\nAndris"),
    ("Outlook ka forward, names only, Georgian script", "en",
     "I am passing on the report from the Tbilisi office, the figures look right to me.",
     "________________________________\nვისგან: ნათია ლომიძე\nგაგზავნილია: ოთხშაბათი, 5 თებერვალი 2025 09:05\n"
     "ვის: დავით მესხი\nთემა: ანგარიში\n\nგამარჯობა დავით,\n\nანგარიში მზად არის.\n\nნათია"),
    # The same in labels of no language, under a divider framed in equals signs, under the rule
    # with a receivers' line of several names, and with labels cut short with a dot.
    ("invented labels, names only, framed in equals signs", "en",
     "The quote looks fine to me, let us order the shelving this week.",
     "===== Vorrin skelt =====\nKrin: Talven Orsk\nMurvet: Tirsdei 4 Brell 2024 09:31\nDask: Ilvi Marren\n"
     "Umbar: Skelving\n\nGudag Ilvi,\n\nde skelving kommst in zwei wochen.\n\nTalven"),
    ("invented labels, names only, several receivers under the rule", "en",
     "I can take the Tuesday shift if nobody else wants it.",
     "________________________________\nKrin: Talven Orsk\nMurvet: 4 Brell 2024 09:31\n"
     "Dask: Ilvi Marren; Oskar Penn; Brisa Tolle\nUmbar: Skedul\n\nGudag alle,\n\nwer nemmt de shift am Tirsdei?\n"
     "De shift ist fur acht stunden.\nDe lohn ist wie immer.\nBitte antwortet bis Fredei.\nDe skedul ist im ordner.\n"
     "Danke fur de hulpe.\nWir sehen uns am Mondei.\nDe kafe ist frei.\n\nTalven"),
    ("invented labels cut short with a dot, names only", "en",
     "Thanks, the samples arrived safely and the colour is right.",
     "-----Vorrin skelt-----\nKr.: Talven Orsk\nMurv.: 4 Brell 2024 09:31\nDsk.: Ilvi Marren\nUmb.: Proben\n\n"
     "Gudag,\n\nde proben sind unterwegs.\n\nTalven"),
    ("invented labels, Apple Mail's layout, a receiver by name alone", "en",
     "The rota for the summer is below, nothing changes for you.",
     "Plorvik skrendo bal:\n\nZendo: Ivo Pastrick <ivo.pastrick@example.org>\nUmbar: Skedul\n"
     "Tarvu: 4 Brell 2024 kl 16:55:02 CET\nKesh: Office\n\nSkedul fur de sommer ist neu gemakt."),
    ("invented labels, one address as a program writes it, a receiver by one name in a field the programs' words name", "en",
     "The scaffold plan is fine, we start on the north side.",
     "Zendo: Halvard Esk <h.esk@example.org>\nTarvu: 4 Brell 2024 10:42\nTo: Ilvi\nUmbar: Gerust\n\n"
     "Hej Ilvi,\n\nde gerust plan ist fertig.\n\nHalvard"),
    ("invented labels, two addresses alone", "en",
     "The order went out this morning, so the invoice can follow on Friday.",
     "Zendo: orders@shop.example\nTarvu: 4 Brell 2024 09:12\nKesh: office@example.com\nUmbar: Bestellung\n\n"
     "Gudag,\n\nde bestellung ist unterwegs.\n\nShop"),
    # The rules of the shapes, each kept by one row: a label of four words; a date by its year
    # alone; a value wrapped onto indented lines going with its field, however many it takes; and
    # fields that head a message with its receivers after the writer's text, where no memo is.
    ("invented labels, one of four words", "en",
     "The pallets can go on the first truck on Monday.",
     "Zendo: Marek Vollan <m.vollan@example.net>\nTarvu al brek sind: 4 Brell 2024 14:07\n"
     "Kesh: Office <office@example.com>\nUmbar: Paletten\n\nHej,\n\nde paletten stehen bereit.\n\nMarek"),
    ("invented labels, dated by the year alone", "en",
     "The contract is signed, so we can start in the spring.",
     "Zendo: Marek Vollan <m.vollan@example.net>\nTarvu: Tirsdei Brell 2024\nKesh: Office <office@example.com>\n"
     "Umbar: Kontrakt\n\nHej,\n\nde kontrakt ist signert.\n\nMarek"),
    ("invented labels, receivers wrapped onto indented lines", "en",
     "I have booked the big room for the review.",
     "Zendo: Marek Vollan <m.vollan@example.net>\nKesh: Office <office@example.com>,\n"
     "    Ilvi Marren <ilvi.marren@example.org>,\n    Oskar Penn <oskar.penn@example.org>\n"
     "Tarvu: 4 Brell 2024 14:07\nUmbar: Revju\nKopa: Brisa Tolle <brisa.tolle@example.org>\nPrio: Hoch\n\n"
     "Hej,\n\nwer bucht den raum fur de revju?\n\nMarek"),
    ("receivers first after the writer's text", "en",
     "The delivery note is attached, the crates go out tomorrow.",
     "To: Tom Hale <tom.hale@example.org>\nZendo: Ilse Vranken <ilse.vranken@example.org>\n"
     "Tarvu: 4 Brell 2024 09:12\nUmbar: Leveranz\n\nGudag Tom,\n\nwann kommst de leveranz?\n\nIlse"),
]

QUOTED = [
    ("inline reply", "en",
     "> Could you send the floor plan before Thursday?\nYes, I will send it tomorrow morning with the measurements.\n\n"
     "> And is the large meeting room booked for the review?\nIt is booked from two until four, I checked with reception.",
     "Yes, I will send it tomorrow morning with the measurements.\n\nIt is booked from two until four, I checked "
     "with reception."),
    ("nested quotes", "en",
     "We should move the launch, the printer cannot deliver before the end of April.\n\n"
     "> Tamsin Orley thinks the launch date should move to May.\n>> Is the launch date fixed or can it move?\n"
     ">>> The date was fixed at the board meeting on the third.",
     "We should move the launch, the printer cannot deliver before the end of April."),
    ("a quoted signature", "en",
     "Thanks, the invoice is paid and the receipt is on its way to you.\n\n"
     "> Please find invoice 2231 attached, due at the end of the month.\n>\n> -- \n> Corvin Halloway\n"
     "> Halloway & Fenn Ltd\n> +44 20 7946 0321",
     "Thanks, the invoice is paid and the receipt is on its way to you."),
    ("inline reply under an attribution in words no language has", "en",
     "Tarvu 4.3.2024 om 17:20 Ilse Vranken <ilse.vranken@example.org> blorfde:\n> Can the crane come on Monday?\n"
     "Monday works, the site opens at seven.\n> Who signs the delivery note?\nI will sign it myself.",
     "Monday works, the site opens at seven.\nI will sign it myself."),
    ("an indented quote under an attribution", "en",
     "On Tue, 12 Mar 2024 at 10:15, Leonie Brandt <leonie.brandt@example.de> wrote:\n\n"
     "    Could the delivery wait a week? Our store is still full.\n\n    Leonie\n\n"
     "A week later is fine, I moved it to the nineteenth.",
     "A week later is fine, I moved it to the nineteenth."),
    ("an indented quote under an attribution in words no language has", "en",
     "Tarvu 12.03.2024 10:15, Fenna Wisse <fenna.wisse@example.org> blorfde:\n\n\tIs the scaffold still standing?\n"
     "\tFenna\n\nIt comes down on Friday after the inspection.",
     "It comes down on Friday after the inspection."),
    # An attribution in words no language has is known by an address or a date it holds; the
    # writer's own line over a quote, with neither, stays.
    ("an attribution with an address and no date", "en",
     "Ilse Vranken <ilse.vranken@example.org> blorfde:\n> Is the crane booked for Monday?\n> Ilse\n\n"
     "Yes, it arrives at seven and stays until the roof is on.",
     "Yes, it arrives at seven and stays until the roof is on."),
    ("an attribution with a date and no address", "en",
     "Tarvu 4.3.2024, Ilse Vranken blorfde:\n> Who signs for the crane on Monday?\n> Ilse\n\n"
     "The site manager signs for it, he is there from half past six.",
     "The site manager signs for it, he is there from half past six."),
    ("the writer's own line over a quote, with neither", "en",
     "Here is what the council sent round this morning:\n> The road by the school closes in May.\n\n"
     "So we need another route for the deliveries.",
     "Here is what the council sent round this morning:\n\nSo we need another route for the deliveries."),
    # A block is indented as a quote by two spaces or a tab; the writer's line after it, set in
    # by one space, stays.
    ("a quote indented by two spaces, a line of the writer's by one", "en",
     "Tarvu 12.03.2024 10:15, Fenna Wisse <fenna.wisse@example.org> blorfde:\n\n  Is the scaffold still standing?\n"
     "  Fenna\n\n It comes down on Friday after the inspection.\n\nThe skip goes the same day.",
     "It comes down on Friday after the inspection.\n\nThe skip goes the same day."),
    ("full-width quote marks", "ja",
     "＞ 来週の打ち合わせは火曜日でよろしいでしょうか。\n火曜日の午後二時でお願いいたします。\n\n"
     "＞ 資料は事前にいただけますか。\n前日までにお送りいたします。",
     "火曜日の午後二時でお願いいたします。\n\n前日までにお送りいたします。"),
]
# The writer's own mail with "label: value" lines of its own, each whole the user's: an invitation,
# meeting notes, an order confirmation, an itinerary and a contact block, in English and German.
# Each holds one person at most, among places and things that are capitalised as names are
# ("Community Hall", "Gemeindehaus", "Garden Bench"), an address and dates and times; and lines
# whose labels run to five words are no fields at all. A row is (kind and language, session
# language, body).
OWN_FIELDS = [
    ("invitation en", "en",
     "Hi everyone,\n\nwe are having a small party for the end of the project.\n\nDate: Saturday, 14 June 2025\n"
     "Time: 15:00\nPlace: Community Hall\nContact: me@example.com\n\nPlease bring a dish to share if you can, "
     "drinks are on us.\n\nHope to see you all there!"),
    ("invitation de", "en",
     "Hallo zusammen,\n\nwir feiern den Abschluss des Projekts und laden euch herzlich ein.\n\n"
     "Datum: Freitag, 27.06.2025\nUhrzeit: 18:30\nOrt: Gemeindehaus\nKontakt: ich@example.de\n\n"
     "Für Getränke ist gesorgt, Salate und Kuchen sind sehr willkommen.\n\nBis bald und liebe Grüße!"),
    ("meeting notes en", "en",
     "Notes from today's call, as promised.\n\nDate: 12.03.2025\nRoom: 4B\nChair: Priya Raman\n"
     "Topic: Budget Review\n\nWe agreed to move the launch to May and to hire one more tester.\n\n"
     "The next call is in two weeks, same time and place."),
    ("meeting notes de, at the top", "en",
     "Datum: 12.03.2025\nBeginn: 10:00\nOrt: Besprechungsraum\nProtokoll: Jonas Weber\nThema: Haushalt\n\n"
     "Der Haushalt für das nächste Jahr wurde ohne Gegenstimmen beschlossen.\n\n"
     "Die nächste Sitzung findet in zwei Wochen im selben Raum statt."),
    ("order confirmation en", "en",
     "Dear Mr Hale,\n\nthank you for your order. Here are the details:\n\nOrder number: 40117\n"
     "Order date: 14 June 2025\nItem: Garden Bench, Oak\nTotal: 249.00 GBP\nDelivery: Friday\n\n"
     "We will call you the day before delivery to agree on a time.\n\nKind regards from all of us at the workshop"),
    ("order confirmation de", "en",
     "Sehr geehrte Frau Berg,\n\nvielen Dank für Ihre Bestellung, hier die Einzelheiten.\n\n"
     "Bestellnummer: 40117\nBestelldatum: 14.06.2025\nArtikel: Gartenbank Eiche\nBetrag: 249,00 EUR\n"
     "Lieferung: Freitag\nRückfragen: bestellung@example.de\n\n"
     "Wir melden uns einen Tag vor der Lieferung, um eine Uhrzeit zu vereinbaren.\n\n"
     "Mit freundlichen Grüßen aus der Werkstatt"),
    ("itinerary en", "en",
     "Here is the plan for next week's trip to the Oslo office.\n\nFlight: LH 862\nFrom: Frankfurt\nTo: Oslo\n"
     "Date: 14 June 2025\nDeparture: 07:15\nHotel: Grand Central\n\n"
     "I land at eleven, so I can be at the office by one at the latest.\n\n"
     "The return flight is on Thursday evening."),
    ("itinerary de", "en",
     "Hier ist der Reiseplan für Montag, falls jemand mitfahren möchte.\n\nZug: ICE 579\nVon: Hamburg Hbf\n"
     "Nach: München Hbf\nAbfahrt: 07:24\nAnkunft: 13:31\nSitzplatz: Wagen 9, Platz 45\n\n"
     "Ich bin also gegen zwei Uhr im Büro und bleibe bis Mittwoch.\n\nZurück fahre ich am Mittwochabend."),
    ("contact block en", "en",
     "Thanks for your help today. If anything else comes up, here is how to reach me.\n\n"
     "Name: Olivia Grant\nPhone: +44 20 7946 0958\nEmail: olivia.grant@example.co.uk\n"
     "Office: Room 214, North Building\nHours: Monday to Wednesday, 09:00 to 17:00\n\n"
     "I am usually in the office early, so a morning call works best."),
    ("contact block de", "en",
     "Danke für das nette Gespräch heute. So erreichen Sie mich in den nächsten Wochen am besten.\n\n"
     "Ansprechpartnerin: Julia Hoffmann\nTelefon: 030 1234567\nE-Mail: julia.hoffmann@example.de\n"
     "Erreichbar: Montag bis Donnerstag, 8:30 bis 16:00\n\nAm Freitag bin ich meistens im Außendienst unterwegs."),
    # A header's words for times and places; a heading framed as a divider is, over things in
    # small letters after a capital; and a form longer than any header block, with two addresses.
    ("a shift in a header's words", "en",
     "Can anyone swap shifts with me next week? This is the one I have.\n\nFrom: 06:00\nTo: 14:00\n"
     "Date: Saturday, 21 June 2025\n\nI would take any late shift in return, just let me know."),
    ("an invitation under a framed heading", "en",
     "We are finally having the street party this summer.\n\n-------- Details --------\n"
     "When: Saturday 14 June, 15:00\nWhere: Community hall\nDrinks: Iced tea\nRSVP: me@example.com\n\n"
     "Children are welcome, and there will be music in the garden."),
    ("a course form of seven lines", "en",
     "Here is what the course looks like, in case you want to sign up as well.\n\nCourse: Pottery for beginners\n"
     "Start: 3 September 2025\nTime: 18:00 to 20:00\nPlace: Art school, room 12\nPrice: 120 EUR\n"
     "Sign up: courses@example.org\nQuestions: info@example.org\n\nI have already booked my place."),
    # A speaker written with an address as a mail program writes one, a room named by a single
    # capitalised word, and a date: one person.
    ("a talk announced de, a speaker with an address", "en",
     "Liebe Nachbarinnen und Nachbarn,\n\nim Juli liest bei uns eine Autorin aus ihrem neuen Buch.\n\n"
     "Lesung: Dr. Sabine Krüger <s.krueger@example.org>\nTermin: 03.07.2025, 19:00\nRaum: Bibliothek\n\n"
     "Der Eintritt ist frei, um eine kurze Anmeldung wird gebeten.\n\nHerzliche Grüße vom Vorstand"),
    ("a talk announced en, a speaker with an address", "en",
     "Dear all,\n\nnext month we have a guest from the university.\n\n"
     "Speaker: Prof. Alan Reed <a.reed@example.org>\nDate: 3 July 2025, 18:00\nVenue: Library\n\n"
     "There will be coffee afterwards, so do stay for a chat."),
    ("lines whose labels run to five words", "en",
     "Here is who does what on the day.\n\nWho is bringing the cake: Anna Berg <anna.berg@example.com>\n"
     "Who is driving us home: Tom Hale <tom.hale@example.com>\nWhen do the doors open: 18:30\n\n"
     "Everything else we can sort out on the night itself."),
]

# Markdown takes an indented block as code, never prose, and an address in angle brackets as a
# link: the attribution over such a quote is left with no address and nothing quoted under it.
NOT_MARKDOWN = {"an indented quote under an attribution in words no language has",
                "a quote indented by two spaces, a line of the writer's by one",
                "an attribution with an address and no date"}
