"""The company an English signature names without a legal form: the line under the writer's name
and title or department ("Emily Clark\nAccount Manager\nNorthwind Traders", "Accounts
Payable\nAshby Surveyors"), or the part after "|" on the title's or the department's line
("Account Manager | Northwind Traders", "Sourcing Team | Seoha Apparel"), or alone under the name
with no title when it ends the block ("Emily Clark\nNorthwind Traders\n+1 555 0100"). A line in
capitalised words only, or in capitals ("KESTREL BUILD"), with no figure, address or sentence in
it, and no department ("Sales & Marketing") or title, in capitals too ("SITE MANAGER", which
stays the writer's); a firm may be named by its trade in the plural ("Pelham Architects"). Under
the company, a university or a hospital trust is named too, below the school or the department
("School of Earth Sciences\nUniversity of Carrowmore"). A business signs with no person and no
closing too, its name under a department's line that opens a block ("Parts Desk\nOakridge
Tractor Supplies").
"""

import re

from . import name_words

# The words a writer's title holds ("Senior Manager, Sales", "Head of Marketing", "CEO",
# "Nurse Practitioner").
_TITLE_WORDS = (
    "Manager", "Director", "Engineer", "Officer", "Head", "Lead", "Specialist", "Consultant", "Coordinator",
    "Assistant", "Analyst", "Developer", "Designer", "President", "VP", "CEO", "CTO", "CFO", "COO", "CIO", "CMO",
    "Founder", "Co-founder", "Partner", "Associate", "Executive", "Administrator", "Advisor", "Adviser",
    "Architect", "Accountant", "Representative", "Supervisor", "Secretary", "Chair", "Chairman", "Chairwoman",
    "Professor", "Lecturer", "Researcher", "Scientist", "Attorney", "Lawyer", "Counsel", "Paralegal", "Recruiter",
    "Editor", "Owner", "Principal", "Intern", "Technician", "Agent", "Buyer", "Planner", "Strategist", "Producer",
    "Teacher", "Nurse", "Practitioner", "Physician", "Dietitian", "Therapist", "Pharmacist", "Surgeon", "Dentist",
    "Midwife", "Clerk", "Registrar", "Librarian", "Controller", "Treasurer", "Auditor", "Inspector", "Surveyor",
    "Estimator", "Foreman", "Dispatcher", "Scheduler", "Chef", "Curator", "Steward", "Trainer", "Coach",
    # The same in the languages around English mail, capitalised as a signature writes them.
    "Directeur", "Directrice", "Gerente", "Geschäftsführer", "Geschäftsführerin", "Leiter", "Leiterin",
    "Responsable", "Direttore", "Direttrice", "Directora", "Jefe", "Jefa", "Ingeniero", "Ingeniera", "Ingénieur",
    "Ingenieur", "Ingegnere", "Diretor", "Diretora", "Kierownik", "Dyrektor", "Chefin", "Referent", "Referentin",
    "Sachbearbeiter", "Sachbearbeiterin", "Chargé", "Chargée", "Commercial", "Commerciale")
TITLE_WORD = r"(?:%s)s?\b" % "|".join(_TITLE_WORDS)
_TITLE = re.compile(r"\b" + TITLE_WORD)
# One person's title: a title word in the singular ("Architect", not the firm's "Architects").
_ONE_TITLE = re.compile(r"\b(?:%s)\b" % "|".join(_TITLE_WORDS))
# A department's or a region's words: a line of these alone is the writer's unit, not their company.
_DEPARTMENT = {"Sales", "Marketing", "Finance", "HR", "IT", "Engineering", "Operations", "Support", "Legal",
               "Procurement", "Purchasing", "Research", "Development", "R&D", "Customer", "Service", "Services",
               "Department", "Dept", "Dept.", "Division", "Team", "Human", "Resources", "Accounting", "Logistics",
               "Production", "Quality", "Assurance", "Product", "Business", "International", "&", "and", "of",
               "EMEA", "APAC", "AMER", "LATAM", "Americas", "Europe", "Asia", "Pacific", "Region", "Global",
               "North", "South", "East", "West", "Central", "HQ", "Headquarters", "Accounts", "Receivable", "Payable",
               "Billing", "Bookings", "Reservations", "Reception", "Front", "Desk", "Office", "Admissions", "Care",
               "Management", "Administration", "Events", "Membership", "Orders", "Parts", "Counter",
               "Workshop", "Helpdesk", "Dispatch", "Returns", "Warranty", "Claims", "Enquiries", "Inquiries",
               "Payments", "Credit", "Control", "Collections", "Facilities", "Payroll", "Compliance", "Admin",
               "Communications", "Press", "Partnerships", "Sourcing", "Merchandising", "Technical", "Shipping",
               "Fulfilment", "Fulfillment", "Warehouse", "Editorial", "Lettings", "Unit", "Group",
               "Buying", "Design", "Planning", "Projects", "Estimating", "Tenders", "Export",
               "Import", "Servicing", "Repairs", "Maintenance", "Tickets", "Ticketing", "Box",
               "Programme", "Programmes", "Partner", "Relations", "Trade", "Wholesale", "Retail",
               "Online", "Store", "Shop", "Stores", "Student", "Students",
               "Alumni", "Patient", "Patients", "Outpatients", "Ward", "Pharmacy", "Clinical", "Nursing",
               # The same in German, where a signature names the unit in its own words.
               "Vertrieb", "Technischer", "Technische", "Einkauf", "Verkauf", "Buchhaltung", "Verwaltung",
               "Kundendienst", "Kundenservice", "Innendienst", "Außendienst", "Personalabteilung", "Personal",
               "Geschäftsleitung", "Abteilung", "Entwicklung", "Forschung", "Qualitätssicherung", "Logistik"}
# The unit of a university, a hospital or an institute a person signs from before its name
# ("School of Earth Sciences", "Department of Psychology", "Faculty of Law").
_UNIT = re.compile(r"^(?:(?:School|Department|Dept\.?|Faculty|Division|Institute|Centre|Center|College|Unit|"
                   r"Laboratory|Lab|Office)[ \t]+(?:of|for)[ \t]|(?:Departamento|Dipartimento|D\u00e9partement|"
                   r"Abteilung|Dzia\u0142|Afdeling|Avdelning|Servicio|Servizio|Ufficio)\b)", re.I)
# The words that name an institution under its unit or under the company line it follows.
_INSTITUTION = re.compile(r"\b(?:University|Universit\w+|College|Trust|Hospitals?|Health|NHS|Institute|"
                          r"Council|Foundation|Society|Association|Academy|School|Clinic)\b")
_COMPANY_LINE = re.compile(r"^[%s][%s0-9&'.-]*(?:[ \t]+(?:[%s&][%s0-9&'.-]*|of|and|the|de|du|der))"
                           r"{0,5}$" % ((name_words.LATIN_UPPER, name_words.LATIN) * 2))
# The marks a signature sets between its parts on one line.
_SEPARATOR = re.compile(r"[ \t]*[|\u2022\u00b7][ \t]*")
# How many lines under the name a title is looked for in.
_TITLE_LINES = 2


def _company(part):
    part = part.strip()
    if not _COMPANY_LINE.match(part) or _ONE_TITLE.search(part) or _ONE_TITLE.search(part.title()) \
            or part.endswith(".") or _UNIT.match(part):
        return None
    return None if department(part) else part


def _department_word(word):
    # In capitals too ("CUSTOMER SERVICE", "HEAD OFFICE").
    return word in _DEPARTMENT or word.title() in _DEPARTMENT or word.lower() in _DEPARTMENT


def department(line):
    """Whether the line names the writer's unit only ("Accounts Payable", "Parts Desk")."""
    words = line.split()
    return bool(words) and all(map(_department_word, words))


def title_words(words):
    """How many of the words open the name line as the writer's title ("Nurse Practitioner")."""
    return max((at + 1 for at, word in enumerate(words) if _TITLE.fullmatch(word)), default=0)


def companies(text, after_name, titled=False):
    """The companies named in the signature whose name line ends at `after_name`, its title
    before the name (`titled`) or under it."""
    lines = text[after_name:].split("\n", _TITLE_LINES + 3)[:_TITLE_LINES + 3]
    found = []
    for index, line in enumerate(lines):
        parts = _SEPARATOR.split(line)
        if any(_titled(part) or department(part) for part in parts):
            titled = True
            # After "|" on the title's line ("Account Manager | Northwind Traders").
            found += [company for company in map(_company, parts) if company]
            if found:
                return found + _institution(lines[index + 1:])
            continue
        if index == 0:
            continue
        if titled:
            if _UNIT.match(line.strip()):
                return found + _institution(lines[index + 1:])
            company = _company(line)
            if company:
                return found + [company] + _institution(lines[index + 1:])
        elif index == 1:
            # The company alone under the name, with no title: a line of two words or more that
            # ends the block, so that it is no title of another language over the company.
            company = _company(line)
            if company and len(company.split()) > 1 and _ends_block(lines[index + 1:]):
                return [company]
        break
    return found


# A line of the contacts under a signature: a figure, an address, a link.
_CONTACT = re.compile(r"[0-9@]|https?:|www\.", re.I)


def _ends_block(lines):
    return not lines or not lines[0].strip() or bool(_CONTACT.search(lines[0]))


def _institution(lines):
    """The university or trust named on the line under a unit or a company ("University of
    Carrowmore"), if any."""
    company = _company(lines[0]) if lines else None
    return [company] if company and _INSTITUTION.search(company) else []


# A name in capitals ("PAULA GRANGER"): two or three words of capitals, alone on its line or
# before "|" or a comma.
_CAPITALS_NAME = re.compile(r"[ \t]*(?P<name>[%s][%s'\u2019-]+(?:[ \t]+[%s][%s'\u2019-]+){1,2})[ \t]*(?=$|[|,])" % (
    (name_words.LATIN_UPPER,) * 4))


def _titled(line):
    return bool(_TITLE.search(line) or _TITLE.search(line.title()))


def capitals_name(text, under):
    """The writer's name written in capitals on the signature's first line from `under` on, over
    the writer's title or before it after "|", and where its line ends; else None."""
    lines = text[under:].split("\n", 3)
    at = under
    if len(lines) > 1 and not lines[0].strip():
        at += len(lines[0]) + 1
        lines = lines[1:]
    match = _CAPITALS_NAME.match(lines[0])
    if not match or _titled(match.group("name")) or department(match.group("name")) \
            or not (_titled(lines[0][match.end():]) or len(lines) > 1 and _titled(lines[1])):
        return None
    # Where the name ends, so that the title and the company after it on its line are read too
    # ("MARA QUINN | Head of Sales | QUINTEX").
    return match.group("name"), at + match.end("name")


def unsigned_company(text, under):
    """The business that signs with no person under a closing, from the line at `under` on: its
    name on the first line, or under its department's or a title's ("Accounts Receivable",
    "Purchasing Director"), without the
    article it opens with ("The Old Mill Hotel"); never a line that opens with an abbreviation, as
    a person's honorific is written ("Dr. Jane Moss")."""
    for line in text[under:].split("\n", _TITLE_LINES + 1)[:_TITLE_LINES + 1]:
        line = line.strip()
        if line.startswith("The "):
            line = line[4:].lstrip()
        if line and (department(line) or _ONE_TITLE.search(line)):
            continue
        return _company(line) if line and not line.split()[0].endswith(".") else None
    return None


# The blank line that opens a block; the department's line and the company's are looked at only
# after one, and only where the first is as short as a department's name.
_BLANK_LINE = re.compile(r"\n[ \t]*\n")
_UNIT_LINE_CHARS = 60


def department_signatures(text):
    """The businesses that sign with no person and no closing: their name on the line under a
    department's line that opens a block ("Dispatch Team\nThornbury Garden Supplies")."""
    found = []
    for start in [0] + [match.end() for match in _BLANK_LINE.finditer(text)]:
        lines = text[start:start + 2 * _UNIT_LINE_CHARS].split("\n", 2)
        if len(lines) > 1 and len(lines[0]) <= _UNIT_LINE_CHARS and department(lines[0].strip()):
            company = _company(lines[1])
            if company:
                found.append(company)
    return found
