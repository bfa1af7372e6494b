"""English mail in the shapes a signature, a greeting or a list of people takes beyond the common
ones: a company under a department's or a title's line with no legal form, or after "Title | ";
a hospital trust or a university under a person; names and companies in capitals; greetings of
the time of day and particles after a title; copy lines and the lists of who attended; names
written family name first; a given name alone on the last line; given names and their short forms
alone in a sentence; the legal forms of South and South-East Asia and of partnerships; and words
that begin with a name found elsewhere in the mail but are the writer's own ("Bill of lading").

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
    # Greetings of the time of day, and particles after a title.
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
    # Capitalised words the rules above read past: a family name written first that is a word
    # before another, a given name that is a word or a place, lists that name no one, and a
    # mail that ends in a word of its own.
    ("Till Friday our office in Hong Kong stays shut. Le Monde ran the story, the Park Lane Hotel "
     "confirmed it, and Harm reduction starts on Jan 12 in San Diego.\n\nAttendees: all staff\n"
     "Apologies: None\n\nDone",
     [], ["Till Friday", "Hong Kong", "Le Monde", "Park Lane Hotel", "Harm reduction", "Jan 12", "San Diego",
          "Apologies: None", "Done"]),
]
