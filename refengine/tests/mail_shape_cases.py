"""English mail in the shapes a signature, a greeting or a list of people takes beyond the common
ones: a company under a department's or a title's line with no legal form, or after "Title | ",
or alone under the name; a business under its department's line with no closing, or named by its
trade in a sentence; a hospital trust or a university under a person; names, titles and
companies in capitals; greetings of the time of day and particles after a title, in small
letters and joined ("al-"); copy lines and the lists of who attended; names written family name
first; a given name alone on the last line; given names and their short forms alone in a
sentence; the legal forms of the rest of Europe, Latin America and Asia and of partnerships;
names in Han and Hangul; and words that begin with a name found elsewhere in the mail, or are a
signer's given name, but are the writer's own ("Bill of lading", "Basil grows well").

A row is (text, hidden, kept), read as the rows of mail_leak_cases are."""

ROWS = [
    # A company under a department's or a title's line, with no legal form; after "Title | ".
    ("Hi Imogen,\n\nthe remittance for the March invoices left our account this morning.\n\nKind regards,\n"
     "Harriet Fenwick\nAccounts Payable\nTolland & Reeve Surveyors",
     ["Imogen", "Harriet", "Fenwick", "Tolland", "Reeve"],
     ["Accounts Payable", "left our account this morning."]),
    ("Hello,\n\nthe replacement hose for your mower has come in and can be collected from Thursday.\n\n"
     "Best regards,\nService Counter\nOakridge Tractor Supplies",
     ["Oakridge"], ["Service Counter", "can be collected from Thursday."]),
    ("Hello,\n\nyour bike is ready; the new chain and brake pads are fitted.\n\nThanks,\nWorkshop Team\n"
     "Pedalworks Cycle Hub",
     ["Pedalworks"], ["Workshop Team", "the new chain and brake pads"]),
    ("Dear Anders,\n\nwe can offer the jersey fabric at the price we discussed, delivered in six weeks.\n\n"
     "Best,\nMinji Oh\nSourcing Team | Hanul Knitwear",
     ["Anders", "Minji", "Hanul"], ["Sourcing Team", "delivered in six weeks."]),
    ("Hi Desmond,\n\nthe quote for the roof survey is attached.\n\nRegards,\nRoisin Keane\n"
     "Senior Surveyor | Brackwater Property Consultants",
     ["Desmond", "Roisin", "Keane", "Brackwater"], ["Senior Surveyor", "the roof survey"]),
    ("Hi Yolanda,\n\nthe signed lease is back from the landlord.\n\nKind regards,\nBeatrix Collard\n"
     "Office Manager\nPelham Architects",
     ["Yolanda", "Beatrix", "Collard", "Pelham"], ["Office Manager", "the signed lease"]),
    ("Hello,\n\nthe statement for March is attached; please check the two credit notes.\n\nKind regards,\n"
     "Accounts Payable\nHollins & Marsh Accountants",
     ["Hollins", "Marsh"], ["Accounts Payable", "the two credit notes."]),
    ("Hi,\n\nthe trailer hitch you ordered is here and the invoice is in the box.\n\nRegards,\nParts Counter\n"
     "Fernhill Farm Machinery",
     ["Fernhill"], ["Parts Counter", "the trailer hitch you ordered"]),
    # A department's line over the business, with no person and no closing; a business named
    # by its trade in a sentence.
    ("Your lesson is booked for the Saturday hack, and the hat hire is included.\n\nBookings Desk\n"
     "Marlpit Riding Centre",
     ["Marlpit"], ["Bookings Desk", "the hat hire is included."]),
    ("Thanks for the photos. The skip from Penrose Demolition arrives on Thursday, and Quarrendon & Lusk "
     "Glazing measure the windows on Friday.",
     ["Penrose", "Quarrendon", "Lusk"], ["The skip from", "measure the windows on Friday."]),
    # A department in capitals between the name and the company is the writer's unit.
    ("Thanks for the order; the pallet leaves the yard on Monday.\n\nRegards,\nEsperanza Quillfeather\n"
     "ACCOUNTS RECEIVABLE\nPenwith Stone Company",
     ["Esperanza", "Quillfeather", "Penwith"], ["ACCOUNTS RECEIVABLE", "the pallet leaves the yard on Monday."]),
    # A company alone under the signer's name, with no title and no legal form.
    ("Thanks for returning the crates so quickly.\n\nBest wishes,\nPernille Hovland\nLyngdal Cider Press\n"
     "+47 38 00 00 00",
     ["Pernille", "Hovland", "Lyngdal"], ["returning the crates so quickly.", "+47 38 00 00 00"]),
    # A hospital trust and a university under a person, under a closing or under none.
    ("Please find the clinic letter attached; the scan is booked for next month.\n\nProf. Helena Okonjo\n"
     "Consultant Neurologist\nWestmere Hospitals NHS Trust",
     ["Helena", "Okonjo", "Westmere"], ["Consultant Neurologist", "the clinic letter attached;"]),
    ("Dear Colleagues,\n\nthe referral pathway changes on the first of the month; the new form is attached.\n\n"
     "With best wishes,\nDr Alasdair Munro\nConsultant Rheumatologist\n"
     "Eastwold Hospitals NHS Foundation Trust",
     ["Alasdair", "Munro", "Eastwold"], ["Consultant Rheumatologist", "the referral pathway"]),
    ("Dear Tamsin,\n\nthank you for reviewing the chapter; your comments were most helpful.\n\nWith best wishes,\n"
     "Ifeoma Chukwu\nSenior Lecturer\nSchool of Earth Sciences\nUniversity of Carrowmore",
     ["Tamsin", "Ifeoma", "Chukwu", "Carrowmore"], ["Senior Lecturer", "your comments were most helpful."]),
    ("Hi Ruairi,\n\nthe ethics approval came through today.\n\nCheers,\nLiesel Baumgartner\nResearch Associate\n"
     "Department of Psychology\nHallam Vale University",
     ["Ruairi", "Liesel", "Baumgartner", "Hallam"], ["Research Associate", "the ethics approval"]),
    # Names and companies in capitals in a signature.
    ("Hi Kenneth,\n\nscaffolding goes up on Monday, weather permitting.\n\nBest,\nMARCUS OYELARAN\nSite Manager\n"
     "KESTREL BUILD",
     ["Kenneth", "MARCUS", "OYELARAN", "KESTREL"], ["Site Manager", "weather permitting."]),
    ("Dear Mr Achebe,\n\nwe are pleased to confirm your booking for the gala dinner.\n\nRegards,\n"
     "Tanisha Brooks | Events Coordinator | HALCYON VENUES",
     ["Achebe", "Tanisha", "Brooks", "HALCYON"], ["Events Coordinator", "the gala dinner."]),
    ("Hi Philippa,\n\nthe keys for unit 4 are with reception.\n\nKind regards,\nGeorgina Pell\nLettings Manager\n"
     "MARLOWE & FITCH",
     ["Philippa", "Georgina", "Pell", "MARLOWE", "FITCH"], ["Lettings Manager", "are with reception."]),
    ("Good afternoon,\n\nplease find the delivery note attached.\n\nKind regards,\nDOMINIKA HAVLOVA\n"
     "Logistics Coordinator\nBohemia Glassworks",
     ["DOMINIKA", "HAVLOVA", "Bohemia"], ["Logistics Coordinator", "the delivery note attached."]),
    ("Hello,\n\nthe crane is booked for the second lift.\n\nRegards,\n"
     "ODELIA FAIRWEATHER | Sales Director | GLENCAIRN MILLS",
     ["ODELIA", "FAIRWEATHER", "GLENCAIRN"], ["Sales Director", "the second lift."]),
    # A title in capitals under a name in capitals; under a name in small letters, over the
    # company it is no part of.
    ("Our tender for the depot roof is attached.\n\nThanks,\nISOLDE VRANCKEN\nCHIEF ESTIMATOR",
     ["ISOLDE", "VRANCKEN"], ["CHIEF ESTIMATOR", "the depot roof is attached."]),
    ("Hi Lysander,\n\nthe trench is dug and the ducting goes in tomorrow.\n\nBest,\nCasimir Wendt\nSITE FOREMAN\n"
     "Halloran Groundworks",
     ["Lysander", "Casimir", "Wendt", "Halloran"], ["SITE FOREMAN", "the ducting goes in tomorrow."]),
    # Greetings of the time of day, and particles after a title.
    ("Morning Ottoline,\n\nthe hay is stacked in the barn at last.\n\nTa,\nWilf",
     ["Ottoline"], ["the hay is stacked in the barn"]),
    ("Afternoon Peregrine,\n\nthe ferry times changed again, see the link.\n\nBest,\nIlse",
     ["Peregrine"], ["the ferry times changed again"]),
    ("Dear Dr. al-Sayegh,\n\nthe second reviewer's report is attached; Dr. al-Sayegh's own notes follow.\n\n"
     "Kind regards,\nEditorial Office",
     ["Sayegh"], ["Editorial Office", "the second reviewer's report"]),
    ("Hello Mr. el-Sharif,\n\nthe visa letter is ready to collect.\n\nYours sincerely,\nAdmissions",
     ["Sharif"], ["Admissions", "ready to collect."]),
    ("Morning Hamish,\n\nthe van is booked for the move on Saturday.\n\nCheers,\nCallum",
     ["Hamish", "Callum"], ["the van is booked"]),
    ("Afternoon Beatriz,\n\nquick one: can you send me last quarter's figures?\n\nThanks,\nOwen",
     ["Beatriz", "Owen"], ["last quarter's figures?"]),
    ("Hiya Lottie,\n\nsee you at the netball court at six!\n\nxx\nMaisie",
     ["Lottie", "Maisie"], ["the netball court at six!"]),
    ("Evening Kofi,\n\nthe match report is on the club website now.\n\nBest,\nGraham",
     ["Kofi", "Graham"], ["the match report"]),
    ("Dear Mr. van den Broek,\n\nthe translated contract is attached for your signature.\n\nKind regards,\n"
     "Pauline Marchetti",
     ["Broek", "Pauline", "Marchetti"], ["for your signature."]),
    ("Dear Ms. di Lorenzo,\n\nthank you for your application; we would like to invite you to an interview.\n\n"
     "Yours sincerely,\nGwendolyn Price",
     ["Lorenzo", "Gwendolyn", "Price"], ["invite you to an interview."]),
    ("Dear Dr. de la Fuente,\n\nyour article has been accepted with minor revisions.\n\nBest regards,\n"
     "Editorial Office",
     ["Fuente"], ["Editorial Office", "accepted with minor revisions."]),
    # Copy lines and lists of those present in the body.
    ("Hi all,\n\nnotes from today's planning call below.\n\nAttendees: Priyanka, Gus, Marguerite Olsen, Teodor\n"
     "Apologies: Kwabena\n\nActions: the budget goes to the board next week.",
     ["Priyanka", "Gus", "Marguerite", "Olsen", "Teodor", "Kwabena"],
     ["Attendees:", "Apologies:", "the budget goes to the board next week."]),
    ("Minutes of the residents' meeting\n\nPresent: Wilhelmina, Ossian, Brigid (chair), Fergal\n\n"
     "The garden rota was agreed and the bins move to the north gate.",
     ["Wilhelmina", "Ossian", "Brigid", "Fergal"], ["Present:", "(chair)", "The garden rota was agreed"]),
    ("Hello Seamus,\n\nthe revised drawings are attached.\n\nCc: Aoife, Tobias, Rhiannon\n\nBest,\nCiaran",
     ["Seamus", "Aoife", "Tobias", "Rhiannon", "Ciaran"], ["Cc:", "the revised drawings are attached."]),
    ("CC: Everett, Lucinda\n\nPlease note the office closes early on Friday for the fire alarm test.",
     ["Everett", "Lucinda"], ["CC:", "closes early on Friday"]),
    # Names written family name first in running text.
    ("I met Tran Van Khoa from the Danang plant; he will send the quality report next week.",
     ["Khoa"], ["from the Danang plant", "the quality report next week."]),
    ("The new contact at the Seoul office is Jang Hye-rin, who takes over from Kwon Do-hyun in May.",
     ["Jang", "Hye-rin", "Kwon", "Do-hyun"], ["the Seoul office", "takes over from", "in May."]),
    ("Please copy Zhou Jianguo and Liang Meiling on the tender documents.",
     ["Zhou", "Jianguo", "Liang", "Meiling"], ["Please copy", "the tender documents."]),
    ("Our agent Pham Thi Ngoc Anh confirmed the shipment leaves Haiphong on the 14th.",
     ["Pham", "Ngoc"], ["Our agent", "leaves Haiphong on the 14th."]),
    # A given name alone on the last line: after a dash, or above a phone's footer.
    ("Running ten minutes late, start without me.\n\n\u2013 Corinne",
     ["Corinne"], ["start without me."]),
    ("Got the tickets, see you at the station!\n\nCheyenne\n\nSent from my iPhone",
     ["Cheyenne"], ["see you at the station!"]),
    ("I'll bring the projector and the spare cables.\n- Thaddeus",
     ["Thaddeus"], ["the spare cables."]),
    ("Sounds good, Friday it is. I will book the table for eight and tell the others.\n\nMirela\n"
     "Sent from my Galaxy",
     ["Mirela"], ["Friday it is.", "tell the others."]),
    # Given names and their short forms alone in a sentence.
    ("While Declan is on paternity leave, please send the timesheets to Marguerite instead.",
     ["Declan", "Marguerite"], ["on paternity leave", "the timesheets"]),
    ("Mike and Dan will set up the stand on Tuesday; Pete brings the banners and Matt the leaflets.",
     ["Mike", "Dan", "Pete", "Matt"], ["will set up the stand on Tuesday", "the banners"]),
    ("Quick update: Tom has the keys, Jim is driving the van and Sam will meet the caterers at McDonald's, "
     "where Donald pays.",
     ["Tom", "Jim", "Sam", "Donald"], ["has the keys", "the caterers at McDonald's,"]),
    ("The workshop plan: Anneke opens the session, Rasmus and Giulia run the exercises, Anna-Lena takes "
     "notes and Basti closes.",
     ["Anneke", "Rasmus", "Giulia", "Anna-Lena", "Basti"], ["The workshop plan:", "run the exercises"]),
    ("Thanks to Seb and Manu for the photos, and to Nacho for carrying the tables.",
     ["Seb", "Manu", "Nacho"], ["for the photos", "carrying the tables."]),
    ("Kuba and Tomek fixed the printer; Steffi ordered more toner.",
     ["Kuba", "Tomek", "Steffi"], ["fixed the printer;", "more toner."]),
    # Legal forms of the rest of Europe, of Latin America and of Asia, after the name or before it.
    ("We invoiced Nogueira & Irmãos Lda. and Kaya Lojistik A.Ş. in March; both paid.",
     ["Nogueira", "Irmãos", "Kaya", "Lojistik"], ["We invoiced", "in March; both paid."]),
    ("Our partners are Vestby Marine AS, Kauno Baldai UAB, Daugava Koks SIA and Järveküla Puit OÜ. The office in "
     "Calgary, AB stays open.",
     ["Vestby", "Kauno", "Baldai", "Daugava", "Koks", "Järveküla"], ["Our partners are", "Calgary, AB stays open."]),
    ("The agent in Surabaya is PT Cahaya Timur, the importer in Bogotá is Andes Granos S.A.S. and the one in "
     "Lima is Inca Textil S.A.C.",
     ["Cahaya", "Timur", "Andes", "Granos", "Inca"], ["The agent in Surabaya is", "the importer in Bogotá is"]),
    ("Payment from ООО «Ладога Трейд» arrived, and Brnenske Strojirny a.s. confirmed the order.",
     ["Ладога", "Brnenske", "Strojirny"], ["arrived, and", "confirmed the order."]),
    # Legal forms of South and South-East Asia, and of partnerships.
    ("We have appointed Sundaram Infotech Pvt. Ltd. for the data migration.",
     ["Sundaram", "Infotech"], ["for the data migration."]),
    ("The invoice from Bayu Lestari Sdn. Bhd. is still unpaid.",
     ["Bayu", "Lestari"], ["is still unpaid."]),
    ("Our auditors, Holloway Pike LLP, will visit in the first week of April.",
     ["Holloway", "Pike"], ["Our auditors,", "in the first week of April."]),
    ("Payment goes to Rangi Harbour Pty. Ltd. and the Singapore entity Meridian Spice Pte Ltd.",
     ["Rangi", "Meridian"], ["the Singapore entity"]),
    ("Please quote our reference when you write to Anantha Textiles Private Limited.",
     ["Anantha"], ["Please quote our reference"]),
    # A Chinese name in Han after its romanised form or alone under a closing, and a Korean one
    # in Hangul alone under a closing.
    ("Thank you for the tour of the line; the test batch ships next week.\n\nBest regards,\n"
     "Lin Yuqing 林雨晴\nQuality Engineer",
     ["Lin", "Yuqing", "林雨晴"], ["Quality Engineer", "the test batch ships next week."]),
    ("The revised packing list is attached, with the carton weights corrected.\n\nThanks,\n周敏",
     ["周敏"], ["the carton weights corrected."]),
    ("The fabric swatches reached our studio today, and the navy one is our choice.\n\nBest,\n\n최유나",
     ["최유나"], ["the navy one is our choice."]),
    # Words that begin with a name found in the mail, which stay the writer's own.
    ("Please check the bill of lading before the container is released. Bill of lading numbers go in the "
     "header.\n\nThanks,\nBill Hargreaves",
     ["Hargreaves"], ["Bill of lading numbers", "the bill of lading"]),
    ("Our new showroom is on Hope Street, opposite the library.\n\nBest,\nHope Castellano",
     ["Castellano"], ["Hope Street", "opposite the library."]),
    ("The delivery goes to 14 Albert Road. Albert will meet the driver.\n\nCheers,\nNessa",
     ["Nessa"], ["14 Albert Road."]),
    ("Will you send the May figures? Mark the dates in the calendar. The Rose Quartz range sells well.\n\n"
     "Best,\nFrank Oduya",
     ["Frank", "Oduya"], ["Will you send the May figures?", "Mark the dates", "The Rose Quartz range"]),
    ("Grace period ends Friday; the Victoria Line is closed, so take the Jubilee Line.\n\nRegards,\nSophie",
     ["Sophie"], ["Grace period ends Friday", "the Victoria Line", "the Jubilee Line."]),
    # A signer's or an addressee's given name that is also an ordinary word, where it opens a
    # sentence as that word, and in small letters.
    ("Basil grows well on the kitchen sill, and the basil seeds came up in a week.\n\nBest,\nBasil Ferrand",
     ["Ferrand"], ["Basil grows well on the kitchen sill", "the basil seeds"]),
    ("Hi Willow,\n\nWillow baskets are on the stall again. Willow said she would bring more.\n\nCheers,\nDorcas",
     ["Dorcas"], ["Willow baskets are on the stall again."]),
    # Capitalised words the rules above read past: a family name written first that is a word
    # before another, a given name that is a word or a place, lists that name no one, and a
    # mail that ends in a word of its own.
    ("Till Friday our office in Hong Kong stays shut. Le Monde ran the story, the Park Lane Hotel "
     "confirmed it, and Harm reduction starts on Jan 12 in San Diego.\n\nAttendees: all staff\n"
     "Apologies: None\n\nDone",
     [], ["Till Friday", "Hong Kong", "Le Monde", "Park Lane Hotel", "Harm reduction", "Jan 12", "San Diego",
          "Apologies: None", "Done"]),
]
