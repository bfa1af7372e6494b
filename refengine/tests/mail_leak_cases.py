"""English mail as people write it to and from the rest of Europe and beyond: closings in other
languages, European legal forms, nicknames, two given names, titles before the name, hyphenated
given names, signatures of a business with no person in them, and names in running sentences;
with rows of ordinary capitalised words that are no one's name.

A row is (text, hidden, kept): no word of `hidden` may be left standing as a word in what is
handed over to the training, and every string of `kept` that the mail reader kept must be there
as written."""

ROWS = [
    # Closings in German, French, Spanish, Italian, Dutch, Polish, Portuguese and Swedish, with
    # the legal forms of those countries.
    ("Hi Henrik,\n\nthanks for sending the drawings so quickly. We will check the tolerances on Monday and "
     "come back to you with questions.\n\nMit freundlichen Grüßen\ni. A. Gerlinde Brandt\nWeserstahl GmbH\n"
     "Tel. +49 421 555 0192",
     ["Henrik", "Gerlinde", "Brandt", "Weserstahl"],
     ["Mit freundlichen Grüßen", "i. A.", "Tel. +49 421 555 0192", "come back to you with questions"]),
    ("Hello Marta,\n\nthe workshop room is booked for the whole afternoon. Could you bring the printed "
     "agenda?\n\nViele Grüße\nTobias Reinhardt",
     ["Marta", "Tobias", "Reinhardt"], ["Viele Grüße", "the printed agenda?"]),
    ("Dear Mr Okafor,\n\nplease find our revised quote attached. The delivery date stays the same.\n\n"
     "Cordialement,\nSébastien Lefèvre\nResponsable commercial\nMenuiserie Duval SARL\n+33 4 72 00 00 00",
     ["Okafor", "Sébastien", "Lefèvre", "Menuiserie", "Duval"],
     ["Cordialement,", "Responsable commercial", "+33 4 72 00 00 00", "The delivery date stays the same."]),
    ("Hi Oliver,\n\nI have read the manuscript notes and agree with most of them. Chapter four needs "
     "another pass.\n\nBien à vous,\nCamille Renaud\nÉditions Clairval SAS",
     ["Oliver", "Camille", "Renaud", "Clairval"], ["Bien à vous,", "Chapter four needs another pass."]),
    ("Good morning Priya,\n\nthe samples left our warehouse today and should arrive by Thursday.\n\n"
     "Saludos cordiales,\nAlejandro Marín\nDepartamento de Exportación\nAceites Valdemoro S.L.",
     ["Priya", "Alejandro", "Marín", "Valdemoro"],
     ["Good morning", "Saludos cordiales,", "Departamento de Exportación", "arrive by Thursday."]),
    ("Hi Fiona,\n\nwe confirm the order of 200 valves. The invoice follows next week.\n\nUn saluto,\n"
     "Lorenzo Bianchi\nIdraulica Ferretti S.r.l.",
     ["Fiona", "Lorenzo", "Bianchi", "Idraulica", "Ferretti"], ["Un saluto,", "The invoice follows next week."]),
    ("Dear Ms Adeyemi,\n\nthank you for the pleasant meeting yesterday. I attach the minutes and the action "
     "list.\n\nMet vriendelijke groet,\nMaarten Visser\nAccount Manager\nNoordzee Logistiek B.V.",
     ["Adeyemi", "Maarten", "Visser", "Noordzee", "Logistiek"],
     ["Met vriendelijke groet,", "Account Manager", "the action list."]),
    ("Hi Gareth,\n\nthe updated firmware is on the shared drive. Let me know if the test rig still reports "
     "errors.\n\nPozdrawiam,\nMałgorzata Wiśniewska\nSoftware Engineer\nTechnika Mazury Sp. z o.o.",
     ["Gareth", "Małgorzata", "Wiśniewska", "Technika", "Mazury"], ["Pozdrawiam,", "Software Engineer"]),
    ("Hello Sanjay,\n\nthe contract draft is ready for your review. We can sign it during your visit.\n\n"
     "Atenciosamente,\nFernanda Albuquerque\nGerente de Projetos\nConstrutora Horizonte Ltda.",
     ["Sanjay", "Fernanda", "Albuquerque", "Construtora", "Horizonte"],
     ["Atenciosamente,", "Gerente de Projetos", "during your visit."]),
    ("Hi Noah,\n\nour plant will be closed for two weeks in August, so please place the next order before "
     "the summer break.\n\nCordiali saluti,\nChiara Esposito\nOfficine Brenta S.p.A.",
     ["Noah", "Chiara", "Esposito", "Officine", "Brenta"], ["two weeks in August", "the summer break."]),
    ("Dear Rebecca,\n\nthe audit report is attached. Two minor findings remain open and we will close them "
     "by the end of the month.\n\nFreundliche Grüße\nDr. Matthias Köhler\nQualitätsmanagement\nRheintal Pharma AG",
     ["Rebecca", "Matthias", "Köhler", "Rheintal"], ["Freundliche Grüße", "Qualitätsmanagement", "Two minor findings"]),
    ("Hi Aisha,\n\nwe received the payment, thank you. The goods will be shipped on Tuesday.\n\nSaludos,\n"
     "Rocío Gutiérrez\nDistribuciones Levante S.A.",
     ["Aisha", "Rocío", "Gutiérrez", "Distribuciones", "Levante"], ["Saludos,", "shipped on Tuesday."]),
    ("Thanks for the quick answer, that settles the question of the second delivery.\n\nBeste Grüße, Annika",
     ["Annika"], ["Beste Grüße,", "the second delivery."]),
    ("Hello Dimitri,\n\nplease confirm the new prices in writing before we release the purchase order.\n\n"
     "Mit freundlichen Grüßen / Kind regards\n\nFlorian Weber\nEinkauf\nAlpenholz KG",
     ["Dimitri", "Florian", "Weber", "Alpenholz"],
     ["Mit freundlichen Grüßen / Kind regards", "Einkauf", "release the purchase order."]),
    ("Hej Lars,\n\nthe boxes arrived in good shape and the labels were all correct.\n\n"
     "Med vänliga hälsningar\nEbba Lindgren\nNordljus AB",
     ["Lars", "Ebba", "Lindgren", "Nordljus"], ["Med vänliga hälsningar", "the labels were all correct."]),
    ("Dear Mr Kowalczyk,\n\nwe accept the terms of the offer and will send the signed copy by post.\n\n"
     "Z poważaniem,\nWojciech Zieliński",
     ["Kowalczyk", "Wojciech", "Zieliński"], ["Z poważaniem,", "the signed copy by post."]),
    ("Hi Simone,\n\nthe stand for the trade fair is booked and paid.\n\nViele Grüße aus Hamburg\nHartmut Albrecht",
     ["Simone", "Hartmut", "Albrecht"], ["Viele Grüße aus Hamburg", "booked and paid."]),
    ("Hallo Frau Brenner,\n\nthe samples are packed and leave on Monday.\n\nMit freundlichen Grüßen\nKai Ostermann",
     ["Brenner", "Kai", "Ostermann"], ["Hallo Frau", "leave on Monday."]),
    ("Hallo Benedikt,\n\ncould you send me the layout files as PDF? The printer needs them by tomorrow noon.\n\n"
     "Danke und viele Grüße\nLeonie",
     ["Benedikt", "Leonie"], ["Danke und viele Grüße", "The printer needs them"]),
    ("Bonjour Hélène,\n\nthe slides look great. I only changed the chart on page 7.\n\nBonne journée,\nGrégoire",
     ["Hélène", "Grégoire"], ["the chart on page 7."]),
    ("Hola Ignacio,\n\nthanks for the introduction. I will write to your colleague next week.\n\nUn abrazo,\n"
     "Valentina",
     ["Ignacio", "Valentina"], ["Un abrazo,", "I will write to your colleague"]),
    ("Ciao Federica,\n\nthe photos from the trade fair are in the shared folder now.\n\nA presto,\nEmanuele",
     ["Federica", "Emanuele"], ["A presto,", "the trade fair"]),
    # Nicknames, two given names, and a "--" line before the signature.
    ("Hi all,\n\nthe team lunch is moved to Friday at noon. Please tell me about any dietary needs.\n\nBest,\n"
     "Theodore \"Teddy\" Blackwood",
     ["Theodore", "Teddy", "Blackwood"], ["Hi all,", "The team lunch", "any dietary needs."]),
    ("Dear Mr Lindqvist,\n\nI am writing to confirm my attendance at the conference in October.\n\n"
     "Kind regards,\nElizabeth (Liz) Harrington",
     ["Lindqvist", "Elizabeth", "Liz", "Harrington"], ["the conference in October."]),
    ("Hi Connor,\n\nI checked the spreadsheet and the totals now match the bank statement.\n\nThanks,\n"
     "Mary Beth Calloway",
     ["Connor", "Mary", "Beth", "Calloway"], ["match the bank statement."]),
    ("Hi Rosa,\n\nattached is the floor plan for the new office. Let me know which desks you prefer.\n\n--\n"
     "Gideon Marsh\nFacilities Coordinator\nHartwell Estates",
     ["Rosa", "Gideon", "Marsh", "Hartwell"], ["Facilities Coordinator", "which desks you prefer."]),
    # Short closings with the name after a dash, and the formal closing.
    ("Hey Marcus,\n\ncheers for covering my shift on Saturday, I owe you one.\n\nTa,\n- Bronwyn",
     ["Marcus", "Bronwyn"], ["Ta,", "covering my shift on Saturday"]),
    ("Mate, the ute is back in the yard and the keys are on the hook by the door.\n\nCheers mate,\n- Lachlan",
     ["Lachlan"], ["Cheers mate,", "the keys are on the hook"]),
    ("Could you print twenty copies of the handout before the session starts?\n\nThanks!\n- Ingrid",
     ["Ingrid"], ["Thanks!", "twenty copies of the handout"]),
    ("Dear Sir or Madam,\n\nI wish to complain about the repeated delays on the morning service. I have "
     "attached my tickets.\n\nYours faithfully,\nPercival Ashworth",
     ["Percival", "Ashworth"], ["Dear Sir or Madam,", "Yours faithfully,", "the morning service."]),
    # A job title before the name.
    ("Hello,\n\nyour test results are normal and no follow-up is needed before your annual review.\n\n"
     "Kind regards,\nPhysician Assistant Derek Nguyen, PA-C\nLakeside Family Clinic",
     ["Derek", "Nguyen", "Lakeside"], ["Physician Assistant", "PA-C", "your annual review."]),
    ("Hi team,\n\nthe fire drill is scheduled for Wednesday at 10 am. Please leave the building by the east "
     "stairs.\n\nRegards,\nSenior Project Manager Tanvir Hossain",
     ["Tanvir", "Hossain"], ["Senior Project Manager", "the east stairs."]),
    ("Please find the signed order attached.\n\nKind regards,\nPurchasing Director\nDelmore Foods",
     ["Delmore"], ["Purchasing Director", "the signed order attached."]),
    # Hyphenated given names.
    ("Hi Daniel,\n\nthe translated brochure is attached. I kept the product names in English.\n\nBest regards,\n"
     "Seo-yeon Jung",
     ["Daniel", "Seo", "yeon", "Jung"], ["the product names in English."]),
    ("Dear Ms Harper,\n\nthe replacement parts were sent this morning by courier.\n\nThanks,\nJi-hoon Kang\n"
     "Hanbit Electronics Co., Ltd.",
     ["Harper", "Ji", "hoon", "Kang", "Hanbit"], ["sent this morning by courier."]),
    # A business signing with no person above its name.
    ("Dear guest,\n\nthank you for your booking. Check-in starts at 3 pm and breakfast is served until 10.\n\n"
     "Warm regards,\nThe Willow Creek Lodge",
     ["Willow", "Creek"], ["Warm regards,", "Check-in starts at 3 pm"]),
    ("Hello,\n\nour records show that invoice 4471 is now 30 days overdue. Please arrange payment at your "
     "earliest convenience.\n\nKind regards,\nAccounts Receivable\nBrookfield Office Supplies",
     ["Brookfield"], ["Accounts Receivable", "invoice 4471"]),
    # Names and companies in running sentences.
    ("Hi Jonas,\n\nI had a long call with Patrick Gallagher from Sterling Freight Ltd this morning. He says "
     "the containers are held at customs until Friday.\n\nBest,\nNadia",
     ["Jonas", "Patrick", "Gallagher", "Sterling", "Freight", "Nadia"], ["this morning.", "held at customs"]),
    ("Hello Yusuf,\n\nJennifer Walsh will take over the account from next month, and Olivia Bennett stays as "
     "your contact for invoices.\n\nKind regards,\nKarim",
     ["Yusuf", "Jennifer", "Walsh", "Olivia", "Bennett", "Karim"],
     ["will take over the account", "stays as your contact"]),
    ("We have now signed the framework agreement with Alder Systems GmbH, and the pilot with Corvin Analytics "
     "LLC starts in June. Vantage Robotics Inc. declined.\n\nRegards,\nEsther",
     ["Alder", "Corvin", "Vantage", "Esther"], ["framework agreement", "starts in June.", "declined."]),
    ("Thanks for the update. I forwarded it to Gregory T. Hollis in legal, who will review it this week.",
     ["Gregory", "Hollis"], ["Thanks for the update.", "in legal, who will review it"]),
    ("I sent the draft to Laura Pritchard Monday morning, so expect her comments this week.",
     ["Laura", "Pritchard"], ["Monday morning", "expect her comments"]),
    ("Councillor Helen Carmody will open the summer fair on Saturday.", ["Helen", "Carmody"],
     ["Councillor", "will open the summer fair"]),
    ("Will Thompson from the regional office called about the May order. Please call him back today.\n\n"
     "Regards,\nHeidi",
     ["Will", "Thompson", "Heidi"], ["the regional office", "the May order."]),
    ("Please copy Rachel Goldberg and Thomas Müller on the reply, they both need the figures.",
     ["Rachel", "Goldberg", "Thomas", "Müller"], ["Please copy", "on the reply"]),
    ("Jean-Marc Dubois joined the board last week; please add him to the mailing list.",
     ["Jean", "Marc", "Dubois"], ["joined the board last week"]),
    ("As agreed with Frau Lehmann, the delivery moves to week 14. Herr Vogt from the warehouse will confirm "
     "the slot.",
     ["Lehmann", "Vogt"], ["the delivery moves to week 14.", "from the warehouse will confirm"]),
    ("We opened an account with Banco del Sol S.A. and moved the payroll there last month.",
     ["Banco", "Sol"], ["moved the payroll there"]),
    ("Our supplier Hartmann Antriebe GmbH & Co. KG raised its prices by four percent in March.",
     ["Hartmann", "Antriebe"], ["raised its prices by four percent in March."]),
    # Ordinary words that are also given names, and capitalised words that name no one.
    ("Hi Tessa,\n\nthanks for the frank feedback. Frank feedback is what we need. We booked the Rose Garden "
     "for May 12 and the Summer Terrace for June 3.\n\nCheers,\nRupert",
     ["Tessa", "Rupert"], ["Frank feedback", "the Rose Garden", "May 12", "Summer Terrace", "June 3"]),
    ("Hi Bill,\n\nthe bill for the catering came in today. Can you approve it so I can pay the bill before "
     "Friday? Please bill the room hire to project 12.\n\nThanks,\nDana",
     ["Bill", "Dana"], ["the bill for the catering", "pay the bill before", "Please bill the room hire"]),
    ("Hi Grace,\n\nthere is a grace period of ten days on the payment, so no rush. Mark the date in your "
     "calendar anyway.\n\nBest,\nMiles",
     ["Grace", "Miles"], ["a grace period of ten days", "Mark the date", "no rush."]),
    ("Thanks again. Jordan Valley tomatoes are back in stock, and Victoria Station is closed this weekend.\n\n"
     "Best,\nPaolo",
     ["Paolo"], ["Jordan Valley tomatoes", "Victoria Station is closed"]),
    ("Please send the report to the Board before the Annual Meeting in March. We visited Santa Clara and "
     "San Diego in April.",
     [], ["the Board", "Annual Meeting in March", "Santa Clara", "San Diego in April"]),
    ("We close for the May Bank Holiday, and the Summer Sale starts the week after.", [],
     ["May Bank Holiday", "Summer Sale"]),
    ("Our new office is at 12 George Street, a short walk from Albert Square. Invoices still go to the "
     "branch at 400 Main Street, Calgary, AB T2P 1J9.",
     [], ["George Street", "Albert Square", "Calgary, AB"]),
    ("The new opening hours start next week; the shop closes at six on Saturdays.\n\nBest,\nSales Team\n\n"
     "Kind regards,\nCustomer Service", [], ["Sales Team", "Customer Service"]),
    # A colleague named by the given name alone, where a sentence names a person: before the team
    # or a verb of saying, after the words that lead a person, whether the lists know the name
    # or not, and a man's short name that is also a word, kept where it is the word.
    ("Hi all,\n\nOluwaseun from procurement says the frames are held at customs. Thanks to Tahu the "
     "paperwork is ready, so ask Nkechi if anything is missing, and cc Dagny on the reply. Hemi and I set up "
     "the stand; please forward this to Wanjiru, and congratulations to Mahlet on the award.\n\nBest,\nIngvild",
     ["Oluwaseun", "Tahu", "Nkechi", "Dagny", "Hemi", "Wanjiru", "Mahlet", "Ingvild"],
     ["from procurement says the frames", "the paperwork is ready, so ask", "if anything is missing"]),
    ("Rod from facilities says the lift works again. Coach Nick booked the pitch, and I spoke to Chip "
     "about the kit.\n\nAttendees: Rod, Nick, Chip\n\nThe fishing rod stays in the van and the chip shop "
     "opens at five.\n\nCheers,\nMaren",
     ["Rod", "Nick", "Chip", "Maren"],
     ["The fishing rod stays", "the chip shop opens at five."]),
    ("Please welcome Ysolde to the team. Quillon will show her the ropes, so message Tuvya with questions, "
     "and thanks for the intro to Oriane. Vouchers will cover the fare.\n\nMit freundlichen Grüßen\n\n"
     "Dipl.-Ing. Hiltrud Wegscheider\nTechnischer Vertrieb",
     ["Ysolde", "Quillon", "Tuvya", "Oriane", "Hiltrud", "Wegscheider"],
     ["Vouchers will cover the fare.", "Dipl.-Ing.", "Technischer Vertrieb"]),
    # Given names of more cultures standing alone where no word around them marks a person.
    ("While Nyambura is on leave the front desk is covered by the agency, and Babajide looks after the "
     "stock until Kahurangi is back.\n\nThanks,\nOrla",
     ["Nyambura", "Babajide", "Kahurangi", "Orla"], ["the front desk is covered by the agency"]),
    # A capitalised noun after a determiner, or a verb's noun opening a sentence, before a verb of
    # saying is no one.
    ("The forms are in. The Register says the hall is free on Tuesday. Booking needs a day's notice. "
     "Cleaning starts at six.\n\nBest,\nAlbin",
     ["Albin"], ["The Register says the hall", "Booking needs a day's notice", "Cleaning starts at six."]),
    # A heading in capitalised words names no one after the words that lead a person.
    ("Meet The Buyers\n\nThe buyers visit on Friday; please welcome Oriel at the door and show them "
     "the new range.\n\nBest,\nCasimir",
     ["Oriel", "Casimir"], ["Meet The Buyers", "The buyers visit on Friday"]),
    # Closings of the other European languages over a name no list holds.
    ("Seolfaidh mé an dréacht amárach. Please confirm the delivery date when you can, and thanks again.\n\nLe meas,\nCaoimhe Ní Dhonnchadha\nCaoimhe will ring you.",
     ["Caoimhe", "Dhonnchadha"], ["Le meas,", "will ring you."]),
    ("Reikningurinn er í viðhenginu. Please confirm the delivery date when you can, and thanks again.\n\nBestu kveðjur,\nÞórhildur Ragnarsdóttir", ["Þórhildur", "Ragnarsdóttir"],
     ["Bestu kveðjur,"]),
    ("Sąskaitą pridedu. Please confirm the delivery date when you can, and thanks again.\n\nSu pagarba,\nGintarė Vaitkevičiūtė", ["Gintarė", "Vaitkevičiūtė"], ["Su pagarba,"]),
    ("Rēķins ir pielikumā. Please confirm the delivery date when you can, and thanks again.\n\nAr cieņu,\nLīga Bērziņa", ["Līga", "Bērziņa"], ["Ar cieņu,"]),
    ("Arve on lisas. Please confirm the delivery date when you can, and thanks again.\n\nLugupidamisega\nKertu Saarepuu", ["Kertu", "Saarepuu"], ["Lugupidamisega"]),
    ("A számlát csatoltam. Please confirm the delivery date when you can, and thanks again.\n\nÜdvözlettel:\nSzabó Réka", ["Szabó", "Réka"], ["Üdvözlettel:"]),
    ("Factura este atașată. Please confirm the delivery date when you can, and thanks again.\n\nCu stimă,\nCorneliu Vrânceanu", ["Corneliu", "Vrânceanu"], ["Cu stimă,"]),
    ("Račun je u privitku. Please confirm the delivery date when you can, and thanks again.\n\nSrdačan pozdrav,\nDubravka Horvatinčić", ["Dubravka", "Horvatinčić"],
     ["Srdačan pozdrav,"]),
    ("Račun je v prilogi. Please confirm the delivery date when you can, and thanks again.\n\nLep pozdrav,\nTjaša Kovačič", ["Tjaša", "Kovačič"], ["Lep pozdrav,"]),
    ("Il-fattura hija mehmuża. Please confirm the delivery date when you can, and thanks again.\n\nTislijiet,\nĠużeppi Camilleri", ["Ġużeppi", "Camilleri"], ["Tislijiet,"]),
    ("Το τιμολόγιο επισυνάπτεται. Please confirm the delivery date when you can, and thanks again.\n\nΜε φιλικούς χαιρετισμούς,\nΕυαγγελία Κωνσταντινίδου",
     ["Ευαγγελία", "Κωνσταντινίδου"], ["Με φιλικούς χαιρετισμούς,", "Το τιμολόγιο επισυνάπτεται."]),
    ("Η προσφορά ισχύει έως το τέλος του μήνα. Please confirm the delivery date when you can.\n\nΦιλικά,\n"
     "Δρ. Σπυρίδων Αλεξανδρόπουλος", ["Σπυρίδων", "Αλεξανδρόπουλος"], ["Φιλικά,", "Δρ."]),
    ("Фактурата е приложена. Please confirm the delivery date when you can, and thanks again.\n\nС уважение,\nЦветелина Стоянова", ["Цветелина", "Стоянова"], ["С уважение,"]),
    ("Faktúru prikladám. Please confirm the delivery date when you can, and thanks again.\n\nS pozdravom\nĽubomír Ďurčo", ["Ľubomír", "Ďurčo"], ["S pozdravom"]),
    ("Die Rechnung liegt bei. Please confirm the delivery date when you can, and thanks again.\n\nMit besten Grüßen\nWendelin Quast", ["Wendelin", "Quast"], ["Mit besten Grüßen"]),
    # Academic and medical titles before the name, Irish particles, a short name after a dash.
    ("Die Messreihe ist abgeschlossen, die Auswertung folgt in der nächsten Woche.\n\nMit freundlichen Grüßen\n\nProf. Dr.-Ing. Hartwig Oberndorfer\n"
     "Lehrstuhl für Fördertechnik",
     ["Hartwig", "Oberndorfer"], ["Prof. Dr.-Ing.", "Lehrstuhl für Fördertechnik"]),
    ("The referral went to Dr. med. Sieglinde Auer, and Dr. rer. nat. Eckhard Brunnhuber reads the samples.",
     ["Sieglinde", "Auer", "Eckhard", "Brunnhuber"], ["Dr. med.", "Dr. rer. nat.", "reads the samples."]),
    ("The minutes are attached.\n\nLe meas,\nDiarmuid Mac Cárthaigh\n\nCárthaigh is the family's spelling.",
     ["Diarmuid", "Cárthaigh"], ["The minutes are attached."]),
    ("Ta for sorting the van, the boxes are all in the loft now.\n\u2014 Ed", ["Ed"], ["Ta for sorting the van"]),
    ("Thanks for taking the parcel in, I owe you a coffee next week \u2014 Vi", ["Vi"], ["I owe you a coffee next week"]),
    ("The morning train suits us better than the late one.\n\nRoute: Leeds - York", [],
     ["Route: Leeds - York"]),
    # Companies: an Icelandic and a Lithuanian form, a family firm, and firms named by a trade of
    # another language.
    ("The order went to Ljósvaki ehf. and UAB „Žalias slėnis“ confirmed theirs. Pemberton & Sons deliver "
     "on Friday, and Solbakken Rør and Wróblewski Bud send their quotes.",
     ["Ljósvaki", "Žalias", "Pemberton", "Solbakken", "Wróblewski"],
     ["The order went to", "deliver on Friday", "send their quotes."]),
    # Towns named like a person with nobody of that name in the mail, a product and a dish that
    # share a correspondent's name, which stay as written.
    ("The conference is in Helena this year, and the depot near Marion closes in March.\n\nBest,\nTeodora",
     ["Teodora"], ["in Helena this year", "near Marion closes"]),
    ("The Esther range sells well, and the new Esther lamps ship on Monday. Oyelowo will send photos.\n\n"
     "Thanks,\nEsther Oyelowo",
     ["Oyelowo"], ["The Esther range sells well", "Esther lamps ship"]),
    ("The Bramley apples went into the pie and the Cobb salad is for lunch.\n\nBest,\nHarriet Bramley\n"
     "Dana Cobb",
     ["Harriet"], ["The Bramley apples", "the Cobb salad"]),
]
