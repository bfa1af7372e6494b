"""The company an English signature names without a legal form: the line under the writer's name
and title ("Emily Clark\nAccount Manager\nNorthwind Traders"), or the part after "|" on the
title's line ("Account Manager | Northwind Traders"). A line in capitalised words only, with no
figure, address or sentence in it, and no department ("Sales & Marketing").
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
    "Midwife", "Clerk", "Registrar", "Librarian", "Controller", "Treasurer", "Auditor", "Inspector", "Surveyor")
TITLE_WORD = r"(?:%s)s?\b" % "|".join(_TITLE_WORDS)
_TITLE = re.compile(r"\b" + TITLE_WORD)
# A department's or a region's words: a line of these alone is the writer's unit, not their company.
_DEPARTMENT = {"Sales", "Marketing", "Finance", "HR", "IT", "Engineering", "Operations", "Support", "Legal",
               "Procurement", "Purchasing", "Research", "Development", "R&D", "Customer", "Service", "Services",
               "Department", "Dept", "Dept.", "Division", "Team", "Human", "Resources", "Accounting", "Logistics",
               "Production", "Quality", "Assurance", "Product", "Business", "International", "&", "and", "of",
               "EMEA", "APAC", "AMER", "LATAM", "Americas", "Europe", "Asia", "Pacific", "Region", "Global",
               "North", "South", "East", "West", "Central", "HQ", "Headquarters", "Accounts", "Receivable", "Payable",
               "Billing", "Bookings", "Reservations", "Reception", "Front", "Desk", "Office", "Admissions", "Care",
               "Management", "Administration", "Events", "Membership", "Orders"}
_COMPANY_LINE = re.compile(r"^[%s][%s0-9&'.-]*(?:[ \t]+(?:[%s&][%s0-9&'.-]*|of|and|the|de|du|der))"
                           r"{0,4}$" % ((name_words.LATIN_UPPER, name_words.LATIN) * 2))
# The marks a signature sets between its parts on one line.
_SEPARATOR = re.compile(r"[ \t]*[|\u2022\u00b7][ \t]*")
# How many lines under the name a title is looked for in.
_TITLE_LINES = 2


def _company(part):
    part = part.strip()
    if not _COMPANY_LINE.match(part) or _TITLE.search(part) or part.endswith("."):
        return None
    return None if set(part.split()) <= _DEPARTMENT else part


def title_words(words):
    """How many of the words open the name line as the writer's title ("Nurse Practitioner")."""
    return max((at + 1 for at, word in enumerate(words) if _TITLE.fullmatch(word)), default=0)


def companies(text, after_name, titled=False):
    """The companies named in the signature whose name line ends at `after_name`, its title
    before the name (`titled`) or under it."""
    lines = text[after_name:].split("\n", _TITLE_LINES + 2)[:_TITLE_LINES + 2]
    found = []
    for index, line in enumerate(lines):
        parts = _SEPARATOR.split(line)
        has_title = any(_TITLE.search(part) for part in parts)
        if has_title:
            titled = True
            # After "|" on the title's line ("Account Manager | Northwind Traders").
            found += [company for company in map(_company, parts) if company]
            continue
        if index == 0:
            continue
        if titled:
            company = _company(line)
            if company:
                found.append(company)
            elif line.strip() and set(line.split()) <= _DEPARTMENT:
                continue
        break
    return found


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
        if line and (set(line.split()) <= _DEPARTMENT or _TITLE.search(line)):
            continue
        return _company(line) if line and not line.split()[0].endswith(".") else None
    return None
