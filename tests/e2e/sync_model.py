"""A seeded random model of kinfolio --sync: rounds of edits on both sides, each followed by a sync.

The book is edited as the interactive mode edits it (kinfolio_editbook: ADD, UPDATE, DELETE
through the book's own view and the form's check); the folder as khard edits it (khard's own
CarddavObject: a new contact from its template, an edit of the template's fields, written with
khard's serializer) and by hand (one line changed, the others kept; new cards with groups, a
byte-order mark, quoted parameters, a PHOTO, long names and letters outside code page 437).

After each sync the model checks:
  - the summary counts what was edited on each side;
  - every person is in the book as the model expects: a book edit as it was made, a card edit as
    an import of the card stores it, with the card's other fields as they were;
  - every person has exactly one card and every card one person; an import of the whole folder
    gives the book's people, and no two cards share a UID;
  - a card whose person the book did not change is byte for byte as it was; a card the sync
    patched keeps every line and component the book's change did not touch;
  - the book passes its own soundness check;
  - a second sync has nothing to do and writes nothing (no file, no folder entry, no stamp).
Every failure names the seed, the round and what differed.

Usage: python3 sync_model.py   with KINFOLIO_BIN, KINFOLIO_TOOLS and WORK set; KINFOLIO_MODEL_SEEDS
(seeds separated by blanks or commas) and KINFOLIO_MODEL_ROUNDS (rounds per seed) choose the run.
"""

import collections
import copy
import datetime
import hashlib
import logging
import os
import random
import re
import shutil
import subprocess
import sys
import unicodedata

# khard writes REV from the clock and new UIDs at random: both are fixed below, so a run is the
# same every time.
import khard.carddav_object as khard_card
import khard.helpers as khard_helpers

logging.disable(logging.WARNING)

BIN = os.environ["KINFOLIO_BIN"]
TOOLS = os.environ["KINFOLIO_TOOLS"]
WORK = os.environ["WORK"]
SEEDS = [int(s) for s in re.split(r"[\s,]+", os.environ.get("KINFOLIO_MODEL_SEEDS", "1 2 3 4")) if s]
ROUNDS = int(os.environ.get("KINFOLIO_MODEL_ROUNDS", "40"))
# Checks a known fault breaks may be counted apart while it is being fixed, by name (blanks or
# commas between): "quiet-book-folder" (a sync with nothing to do writes nothing beside the
# book), "byte-order-mark" (a patched card keeps it), "tel-parameters" (a changed number keeps
# its property's group and parameters as written), "untouched-components" (N, ADR and FN keep the
# card's bytes of the parts the book did not change), "year-1604" (a card's year 1604 is no year).
SKIP = set(os.environ.get("KINFOLIO_MODEL_SKIP", "").replace(",", " ").split())

FIELDS = ["last", "first", "street", "suburb", "postcode", "home", "work", "birthday", "message"]
NAMES = ("last", "first")
ADDRESS = ("street", "suburb", "postcode")
PHONES = ("home", "work")
CAPACITY = {"last": 20, "first": 15, "street": 25, "suburb": 20, "home": 15, "work": 15,
            "message": 50}
BOOK_PROPS = {"N", "FN", "ADR", "TEL", "BDAY", "NOTE"}

# Values the book can hold (code page 437, within the field) and values only a card can.
BOOK_LAST = ["Lee", "Smith", "Nguyen", "Müller", "Peña", "Öztürk", "O'Brien", "Fischer",
             "García", "Jensen", "Kowalski", "Rossi", "Björk", "Dubois", "Schäfer", "MacDonald",
             "Ibáñez", "Novak", "Costa", "Yilmaz", "Haddad", "Walker", "Ferreira", "Lindström",
             "Tanaka", "Okafor", "Brennan", "Castillo"]
CARD_LAST = ["Łukasiewicz", "Dvořák", "Wolfeschlegelsteinhausen", "Featherstonehaugh-Cholmondeley",
             "Ševčík", "Nowak-Świątek", "Papadopoulos-Karamanlis"]
BOOK_FIRST = ["Ann", "Tom", "Zoë", "Jürgen", "Chloé", "Siobhán", "Björn", "Ana", "Kim", "Raj",
              "Mia", "Léa", "José", "Ines", "Omar"]
CARD_FIRST = ["Łukasz", "Maximilianusjohannes", "Bartłomiej", "Eléonore-Marguerite", "Žofia"]
BOOK_STREET = ["12 High St", "Flat 4, 15 Long Windy Cre", "7 Rue de l'Église", "3/21 King William Rd",
               "1; Back Lane", "88 Ocean Parade"]
CARD_STREET = ["Flat 4, 15 Long Windy Crescent", "Ulica Świętokrzyska 12", "Apartment 1203, 400 George Street"]
BOOK_SUBURB = ["Carlton", "Fitzroy", "Saint-Étienne", "Roma", "Footscray", "Årsta"]
CARD_SUBURB = ["Łódź", "Kingston upon Thames Borough"]
BOOK_POSTCODE = ["3053", "184", "2000", "75001", ""]
CARD_POSTCODE = ["00184", "SW1A 1AA", "03053"]
BOOK_PHONE = ["9555 1234", "+61 412 555 999", "(03) 9555 0000", "0412555999", "555-0100", ""]
CARD_PHONE = ["+44 20 7946 0958 ext 12", "0800 555 0199 4321"]
BOOK_MESSAGE = ["likes tea", "call after 6, not before", "Geburtstag: Kuchen!", "allergic; nuts",
                "back\\slash", ""]
CARD_MESSAGE = ["Ζωή brings the ☕ every Friday", "a note that is much longer than the fifty "
                "characters a book's message can hold"]


class Failure(Exception):
    pass


def run(args, stdin=b"", check=True):
    done = subprocess.run(args, input=stdin, capture_output=True)
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(args)} ended with {done.returncode}: "
                      f"{done.stdout.decode(errors='replace')}{done.stderr.decode(errors='replace')}")
    return done


def fold(text):
    decomposed = unicodedata.normalize("NFKD", text)
    return "".join(c for c in decomposed if not unicodedata.combining(c)).casefold()


def fits_book(field, value):
    if field == "postcode":
        return value == "" or (value.isdigit() and str(int(value)) == value and int(value) <= 999999)
    try:
        value.encode("cp437")
    except UnicodeEncodeError:
        return False
    return len(value) <= CAPACITY.get(field, 99)


# --- The book, through the tools.

def dump_book(path):
    """slot -> record (a tuple in FIELDS' order, the birthday as d/m/y)."""
    out = run([f"{TOOLS}/kinfolio_dumpbook", path]).stdout.decode("cp437")
    book = {}
    for line in out.splitlines():
        if line.startswith("item "):
            _, slot, rest = line.split(" ", 2)
            last, first, street, suburb, postcode, home, work, birthday, message = rest.split("|")
            postcode = "" if postcode == "0" else postcode
            book[int(slot)] = (last, first, street, suburb, postcode, home, work, birthday, message)
    return book


def edit_line(record):
    r = dict(zip(FIELDS, record))
    day, month, year = r["birthday"].split("/")
    return "|".join([r["last"], r["first"], day, month, year, r["street"], r["suburb"],
                     r["postcode"], r["home"], r["work"], r["message"]])


def filled(field, value):
    return value not in ("", "0/0/0")


def same_person(old, new):
    """The rule by which the sync keeps a pair: of the fields filled before and now, more agree
    than differ, and a name agrees (the two names swapped count as agreeing)."""
    agree = differ = 0
    for i, field in enumerate(FIELDS):
        if filled(field, old[i]) and filled(field, new[i]):
            if fold(old[i]) == fold(new[i]):
                agree += 1
            else:
                differ += 1
    names = {fold(old[0]), fold(old[1])} & {fold(new[0]), fold(new[1])}
    return agree > differ and bool(names)


def imported(cards):
    """The records an import of these card texts stores (for one card: its person)."""
    path = os.path.join(WORK, "oracle")
    shutil.rmtree(path, ignore_errors=True)
    os.mkdir(path)
    joined = b"".join(c[3:] if c.startswith(b"\xef\xbb\xbf") else c for c in cards)
    with open(f"{path}/cards.vcf", "wb") as f:
        f.write(joined)
    done = run([BIN, f"--import=vcard", f"{path}/cards.vcf", f"/F{path}/book.dat"])
    book = dump_book(f"{path}/book.dat") if cards else {}
    return [book[s] for s in sorted(book)], done.stdout.decode(errors="replace")


# --- Cards: their lines, as bytes.

def properties(data):
    """The card's properties: (group, NAME, prefix, value, raw) with the folded raw lines."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    blocks = []
    for physical in re.findall(rb"[^\n]*\n|[^\n]+$", data):
        if physical[:1] in (b" ", b"\t") and blocks:
            blocks[-1].append(physical)
        else:
            blocks.append([physical])
    result = []
    for block in blocks:
        pieces = [p.rstrip(b"\r\n") for p in block]
        unfolded = (pieces[0] + b"".join(p[1:] for p in pieces[1:])).decode("utf-8")
        if not unfolded.strip():
            continue
        quoted = False
        colon = len(unfolded)
        for i, c in enumerate(unfolded):
            if c == '"':
                quoted = not quoted
            elif c == ":" and not quoted:
                colon = i
                break
        prefix, value = unfolded[:colon], unfolded[colon + 1:]
        head = re.split(r"[;:]", prefix, 1)[0]
        group, _, name = head.rpartition(".")
        result.append((group.upper(), name.upper(), prefix, value, b"".join(block)))
    return result


def components(value):
    """The raw (still escaped) components of a structured value."""
    parts, current, escaped = [], "", False
    for c in value:
        if escaped:
            current += c
            escaped = False
        elif c == "\\":
            current += c
            escaped = True
        elif c == ";":
            parts.append(current)
            current = ""
        else:
            current += c
    parts.append(current)
    return parts


def unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) in "nN" else m.group(1), text)


def escape(text):
    return text.replace("\\", "\\\\").replace(",", "\\,").replace(";", "\\;")


def uid_of(data):
    return next((p[3] for p in properties(data) if p[1] == "UID"), None)


# --- The model.

class Model:
    def __init__(self, seed):
        self.seed = seed
        self.rng = random.Random(seed)
        self.root = os.path.join(WORK, f"seed-{seed}")
        os.makedirs(f"{self.root}/book")
        os.makedirs(f"{self.root}/cards")
        self.book = f"{self.root}/book/book.dat"
        self.folder = f"{self.root}/cards"
        self.people = {}  # id -> {"slot", "file", "record"}
        self.next_id = 0
        self.uids = 0
        self.round = 0
        self.failures = []
        self.counts = collections.Counter()
        khard_helpers.get_random_uid = self.new_uid
        khard_card.get_random_uid = self.new_uid
        model = self

        def revision(contact):
            contact._delete_vcard_object("REV")
            contact.vcard.add("rev").value = f"2024{1 + model.round % 12:02d}01T1200{model.round % 60:02d}Z"
        khard_card.YAMLEditable._update_revision = revision

    def new_uid(self):
        self.uids += 1
        return f"khard-{self.seed}-{self.uids:04d}-{self.rng.randrange(16 ** 8):08x}"

    def fail(self, what, check=None):
        """A failed check; one named in KINFOLIO_MODEL_SKIP is counted apart."""
        if check in SKIP:
            self.counts[f"skipped {check}"] += 1
            return
        self.failures.append(f"seed {self.seed} round {self.round}: {what}")

    # Names: every person's last name is their own, in the book's cut form and folded, so
    # that no two people could be taken for one.
    def used_last_names(self):
        return {fold(p["record"][0]) for p in self.people.values()}

    def pick_last(self, card):
        pool = BOOK_LAST + (CARD_LAST if card else [])
        used = self.used_last_names() | self.reserved
        free = [n for n in pool if fold(n[:20]) not in used]
        name = self.rng.choice(free)
        self.reserved.add(fold(name[:20]))
        return name

    def pick(self, field, card):
        pools = {"first": (BOOK_FIRST, CARD_FIRST), "street": (BOOK_STREET, CARD_STREET),
                 "suburb": (BOOK_SUBURB, CARD_SUBURB), "postcode": (BOOK_POSTCODE, CARD_POSTCODE),
                 "home": (BOOK_PHONE, CARD_PHONE), "work": (BOOK_PHONE, CARD_PHONE),
                 "message": (BOOK_MESSAGE, CARD_MESSAGE)}
        if field == "last":
            return self.pick_last(card)
        if field == "birthday":
            return self.pick_birthday()
        book_pool, card_pool = pools[field]
        if card and self.rng.random() < 0.3:
            return self.rng.choice(card_pool)
        return self.rng.choice(book_pool)

    def pick_birthday(self):
        roll = self.rng.random()
        if roll < 0.1:
            return "0/0/0"
        month = self.rng.randint(1, 12)
        day = self.rng.randint(1, [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1])
        year = 0 if roll < 0.2 else self.rng.randint(1930, 2005)
        if year and month == 2 and day == 29 and year % 4:
            day = 28
        return f"{day}/{month}/{year}"

    def new_record(self, card):
        record = {f: "" for f in FIELDS}
        record["last"] = self.pick("last", card)
        record["first"] = self.pick("first", card)
        record["birthday"] = self.pick_birthday()
        for field in ("street", "suburb", "postcode", "home", "work", "message"):
            if self.rng.random() < 0.6:
                record[field] = self.pick(field, card)
        return record

    def changed_record(self, old, card):
        """A few fields of `old` (a dict) changed so that the sync still sees the same person."""
        for _ in range(50):
            new = dict(old)
            fields = self.rng.sample(FIELDS[1:] if self.rng.random() < 0.8 else FIELDS,
                                     self.rng.choice([1, 1, 1, 2, 2, 3]))
            for field in fields:
                if field != "last" and field != "first" and self.rng.random() < 0.15:
                    new[field] = "0/0/0" if field == "birthday" else ""
                else:
                    new[field] = self.pick(field, card)
            if new == old:
                continue
            old_t, new_t = tuple(old[f] for f in FIELDS), tuple(new[f] for f in FIELDS)
            if same_person(tuple(v[:CAPACITY.get(f, 99)] for f, v in zip(FIELDS, old_t)),
                           tuple(v[:CAPACITY.get(f, 99)] for f, v in zip(FIELDS, new_t))):
                return new, [f for f in FIELDS if new[f] != old[f]]
        return None, []

    # --- Cards as they are made by hand.

    def hand_card(self, record, uid):
        r = record
        rng = self.rng
        lines = ["BEGIN:VCARD", "VERSION:3.0", f"UID:{uid}", f"FN:{r['first']} {r['last']}",
                 f"N:{escape(r['last'])};{escape(r['first'])};;;"]
        lines.append(f"EMAIL;TYPE=INTERNET:{fold(r['first'])[:6]}{uid[-4:]}@example.org")
        if rng.random() < 0.5:
            lines.append("ORG:Acme\\, Pty Ltd;Sales")
        lines.append(f"X-MODEL-TAG;X-SEED={self.seed}:{uid} {rng.randrange(10 ** 6)}")
        if r["home"]:
            form = rng.randrange(3)
            if form == 0:
                lines.append(f"TEL;TYPE=HOME:{r['home']}")
            elif form == 1:
                lines.append(f'TEL;TYPE="home,voice":{r["home"]}')
            else:
                lines += [f"item1.TEL;type=pref:{r['home']}", "item1.X-ABLabel:Home"]
        if r["work"]:
            lines.append(f"TEL;TYPE=WORK,VOICE:{r['work']}")
        lines.append(f"TEL;TYPE=PAGER:+61 3 9000 {rng.randrange(10000):04d}")
        if r["street"] or r["suburb"] or r["postcode"]:
            lines.append(f"ADR;TYPE=home:;;{escape(r['street'])};{escape(r['suburb'])};"
                         f"VIC;{escape(r['postcode'])};Australia")
        if rng.random() < 0.4 and (r["street"] or r["suburb"] or r["postcode"]):
            lines.append("ADR;TYPE=work:;;1 Work Way;Docklands;VIC;3008;Australia")
        day, month, year = r["birthday"].split("/")
        if r["birthday"] != "0/0/0":
            if year == "0":
                lines.append(f"BDAY;X-APPLE-OMIT-YEAR=1604:1604-{int(month):02d}-{int(day):02d}")
            else:
                lines.append(f"BDAY:{int(year):04d}-{int(month):02d}-{int(day):02d}")
        if r["message"]:
            lines.append(f"NOTE:{escape(r['message'])}")
        if rng.random() < 0.5:
            photo = bytes(rng.randrange(256) for _ in range(120)).hex()
            lines.append("PHOTO;ENCODING=b;TYPE=JPEG:" + photo[:40])
            for i in range(40, len(photo), 70):
                lines.append(" " + photo[i:i + 70])
        lines.append("END:VCARD")
        text = "\r\n".join(lines) + "\r\n"
        bom = "\ufeff" if rng.random() < 0.2 else ""
        return (bom + text).encode("utf-8")

    def hand_edit(self, data, old, new, changed):
        """The card with the lines of the changed fields rewritten in place, the others kept."""
        props = properties(data)
        bom = b"\xef\xbb\xbf" if data.startswith(b"\xef\xbb\xbf") else b""
        out = []
        done = set()
        for group, name, prefix, value, raw in props:
            if name == "N" and ({"last", "first"} & set(changed)):
                parts = components(value)
                parts[0] = escape(new["last"]) if "last" in changed else parts[0]
                parts[1] = escape(new["first"]) if "first" in changed else parts[1]
                out.append(f"{prefix}:{';'.join(parts)}\r\n".encode())
                done.update({"last", "first"})
            elif name == "FN" and ({"last", "first"} & set(changed)):
                out.append(f"{prefix}:{new['first']} {new['last']}\r\n".encode())
            elif name == "NOTE" and "message" in changed:
                if new["message"]:
                    out.append(f"{prefix}:{escape(new['message'])}\r\n".encode())
                done.add("message")
            elif name == "BDAY" and "birthday" in changed:
                out += self.bday_lines(new["birthday"])
                done.add("birthday")
            else:
                out.append(raw)
        missing = [f for f in changed if f not in done]
        if missing:
            return None  # a field that has no line to rewrite: khard edits it instead
        return bom + b"".join(out)

    def bday_lines(self, birthday):
        if birthday == "0/0/0":
            return []
        day, month, year = (int(x) for x in birthday.split("/"))
        if year == 0:
            return [f"BDAY;X-APPLE-OMIT-YEAR=1604:1604-{month:02d}-{day:02d}\r\n".encode()]
        return [f"BDAY:{year:04d}{month:02d}{day:02d}\r\n".encode()]

    # --- Cards as khard makes them.

    def khard_yaml_update(self, contact, new, changed, data=None):
        """The contact after khard's edit of its template: the changed fields typed in."""
        if data is None:
            data = khard_card.CarddavObject._parse_yaml(contact.to_yaml())
        if "last" in changed or "first" in changed:
            data["Last name"], data["First name"] = new["last"], new["first"]
            data["Formatted name"] = f"{new['first']} {new['last']}"
        phones = data.get("Phone") or {}
        for field, label in (("home", "home"), ("work", "work")):
            if field in changed:
                # The entry the number stands in: its label, or the preferred one for home.
                labels = {label, "pref"} if field == "home" else {label}
                phones = {k: v for k, v in phones.items()
                          if not labels & {t.strip() for t in k.lower().split(",")}}
                if new[field]:
                    phones[label] = new[field]
        data["Phone"] = phones
        if {"street", "suburb", "postcode"} & set(changed):
            addresses = data.get("Address") or {}
            home = next((k for k in addresses if k.lower() == "home"), None)
            entry = dict(addresses.get(home) or {}) if home else {}
            if isinstance(entry, list):
                entry = dict(entry[0])
            entry["Street"], entry["City"], entry["Code"] = new["street"], new["suburb"], new["postcode"]
            addresses = {k: v for k, v in addresses.items() if k != home}
            addresses["home"] = entry
            data["Address"] = addresses
        if "birthday" in changed:
            day, month, year = (int(x) for x in new["birthday"].split("/"))
            # khard takes no year-less date into a 3.0 card: the year Apple's cards write for
            # one stands in for it.
            data["Birthday"] = "" if new["birthday"] == "0/0/0" else (
                f"{year or 1604:04d}-{month:02d}-{day:02d}")
        if "message" in changed:
            data["Note"] = new["message"]
        if not changed:
            data["Email"] = {"work": f"changed{self.round}@example.org"}
        clone = khard_card.CarddavObject(copy.deepcopy(contact.vcard), None, contact.filename,
                                         contact.supported_private_objects)
        clone._parse_yaml = lambda _: data
        clone.update("")
        return clone

    def khard_new(self, record):
        """A contact as `khard new` makes it from its template, filled in."""
        from ruamel.yaml import YAML
        data = YAML(typ="base").load(khard_helpers.get_new_contact_template(["Jabber"]))
        data["Email"] = {"home": f"{fold(record['first'])[:5]}@example.net"}
        data["Organisation"] = "Model Widgets"
        data["Private"] = {"Jabber": f"{self.uids}@jabber.example"}
        folder = type("AddressBook", (), {"path": self.folder})()
        contact = khard_card.CarddavObject.new(folder, ["Jabber"], "3.0")
        return self.khard_yaml_update(contact, record, [f for f in FIELDS if filled(f, record[f])], data)

    # --- One round.

    def snapshot(self):
        def stats(folder):
            entries = {".": os.stat(folder).st_mtime_ns}
            for name in sorted(os.listdir(folder)):
                st = os.stat(os.path.join(folder, name))
                if os.path.isdir(os.path.join(folder, name)):  # the trash
                    entries[name] = stats(os.path.join(folder, name))
                    continue
                with open(os.path.join(folder, name), "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
                entries[name] = (st.st_ino, st.st_mtime_ns, st.st_size, digest)
            return entries
        return stats(self.folder), stats(os.path.dirname(self.book))

    def cards(self):
        found = {}
        for name in sorted(os.listdir(self.folder)):
            if name.endswith(".vcf") and not name.startswith("."):
                with open(os.path.join(self.folder, name), "rb") as f:
                    found[name] = f.read()
        return found

    def sync(self):
        done = run([BIN, "--sync", self.folder, f"/F{self.book}"], check=False)
        out = done.stdout.decode(errors="replace")
        last = out.strip().splitlines()[-1] if out.strip() else ""
        numbers = [int(n) for n in re.findall(r"(\d+) [a-z]", last)][:7]
        return done.returncode, numbers, last, done.stderr.decode(errors="replace")

    def book_edits(self, count, busy):
        lines, plans = [], []
        for _ in range(count):
            ids = [i for i in self.people if i not in busy]
            roll = self.rng.random()
            if roll < 0.25 and len(self.people) + len(plans) < 24:
                record = self.new_record(card=False)
                plans.append(("add", None, tuple(record[f] for f in FIELDS), FIELDS))
                lines.append("add|" + edit_line(plans[-1][2]))
            elif roll < 0.4 and len(ids) > 5:
                pid = self.rng.choice(ids)
                busy.add(pid)
                plans.append(("remove", pid, None, FIELDS))
                lines.append(f"remove|{self.people[pid]['slot']}")
            elif ids:
                pid = self.rng.choice(ids)
                old = dict(zip(FIELDS, self.people[pid]["record"]))
                new, changed = self.changed_record(old, card=False)
                if new is None:
                    continue
                busy.add(pid)
                plans.append(("update", pid, tuple(new[f] for f in FIELDS), changed))
                lines.append(f"update|{self.people[pid]['slot']}|" + edit_line(plans[-1][2]))
        if not lines:
            return []
        done = run([f"{TOOLS}/kinfolio_editbook", self.book], ("\n".join(lines) + "\n").encode("cp437"))
        slots = iter(int(s) for s in re.findall(r"added (\d+)", done.stdout.decode()))
        for i, plan in enumerate(plans):
            if plan[0] == "add":
                plans[i] = ("add", next(slots), plan[2], plan[3])
        return plans

    def card_edits(self, count, busy):
        """Edits of the folder; returns (kind, id or None, file, changed fields, expected old)."""
        plans = []
        for _ in range(count):
            # A person whose card a failed check left unknown is not edited on the card side.
            ids = [i for i in self.people if i not in busy and self.people[i]["file"]]
            roll = self.rng.random()
            if roll < 0.25 and len(self.people) + len(plans) < 24:
                record = self.new_record(card=True)
                if self.rng.random() < 0.5:
                    contact = self.khard_new(record)
                    contact.write_to_file()
                    name = os.path.basename(contact.filename)
                else:
                    self.uids += 1
                    uid = f"hand-{self.seed}-{self.uids:04d}"
                    name = f"{uid}.vcf"
                    with open(os.path.join(self.folder, name), "wb") as f:
                        f.write(self.hand_card(record, uid))
                plans.append(("add", None, name, FIELDS, record))
            elif roll < 0.4 and len(ids) > 5:
                pid = self.rng.choice(ids)
                busy.add(pid)
                os.unlink(os.path.join(self.folder, self.people[pid]["file"]))
                plans.append(("remove", pid, self.people[pid]["file"], FIELDS, None))
            elif ids:
                pid = self.rng.choice(ids)
                person = self.people[pid]
                path = os.path.join(self.folder, person["file"])
                old = dict(zip(FIELDS, person["record"]))
                if self.rng.random() < 0.15:
                    new, changed = old, []  # a change of lines the book does not hold
                else:
                    new, changed = self.changed_record(old, card=True)
                    if new is None:
                        continue
                with open(path, "rb") as f:
                    data = f.read()
                # khard cannot read a card that starts with a byte-order mark: those are edited
                # by hand only.
                bom = data.startswith(b"\xef\xbb\xbf")
                by_hand = changed and (bom or self.rng.random() < 0.4)
                edited = self.hand_edit(data, old, new, changed) if by_hand else None
                if bom and edited is None:
                    continue
                if edited is not None:
                    with open(path, "wb") as f:
                        f.write(edited)
                else:
                    contact = khard_card.CarddavObject.from_file(None, path, supported_private_objects=["Jabber"])
                    self.khard_yaml_update(contact, new, changed).write_to_file(overwrite=True)
                busy.add(pid)
                plans.append(("update", pid, person["file"], changed, new))
        return plans

    def one_round(self):
        before_cards = self.cards()
        before_book = dump_book(self.book) if os.path.exists(self.book) else {}
        busy = set()
        book_plans = self.book_edits(self.rng.randint(0, 3), busy)
        card_plans = self.card_edits(self.rng.randint(0, 3), busy)
        edited_cards = self.cards()

        # What the book should hold after the sync.
        expected = {pid: p["record"] for pid, p in self.people.items()}
        book_changed = {}
        for kind, who, record, changed in book_plans:
            if kind == "add":
                pid = self.new_person(who, None, record)
                book_changed[pid] = set(FIELDS)
                expected[pid] = record
            elif kind == "remove":
                del expected[who]
            else:
                expected[who] = record
                book_changed[who] = set(changed)
        oracle_cards = [edited_cards[f] for k, _, f, _, _ in card_plans if k != "remove"]
        oracle = []
        for card in oracle_cards:
            record, said = imported([card])
            if len(record) != 1:
                raise Failure(f"an edited card does not import as one person: {said}")
            oracle += record
        card_added = []
        answers = iter(oracle)
        changed_in_book = 0
        for kind, who, name, changed, meant in card_plans:
            if kind == "remove":
                del expected[who]
                continue
            record = next(answers)
            for i, field in enumerate(FIELDS):
                if field in changed and fits_book(field, meant[field]) and record[i] != meant[field]:
                    self.fail(f"the {field} {meant[field]!r} of {name} ({kind}) is {record[i]!r} "
                              "as the book takes it", "year-1604" if field == "birthday" else None)
            if kind == "add":
                card_added.append((name, record))
                continue
            old = self.people[who]["record"]
            merged = tuple(record[i] if f in changed else old[i] for i, f in enumerate(FIELDS))
            for i, field in enumerate(FIELDS):
                if field not in changed and record[i] != old[i]:
                    self.fail(f"khard's edit of {name} changed the {field} the card gives the book "
                              f"from {old[i]!r} to {record[i]!r}, though only {changed or 'other lines'} "
                              f"were edited", "year-1604" if field == "birthday" else None)
            expected[who] = record
            changed_in_book += record != old

        self.counts.update(f"book {k}" for k, *_ in book_plans)
        self.counts.update(f"card {k}" for k, *_ in card_plans)
        rc, numbers, summary, err = self.sync()
        want = [len(card_added), changed_in_book,
                sum(k == "remove" for k, *_ in card_plans),
                sum(k == "add" for k, *_ in book_plans),
                sum(k == "update" for k, *_ in book_plans),
                sum(k == "remove" for k, *_ in book_plans), 0]
        if rc != 0 or numbers != want:
            self.fail(f"the sync ended {rc} with {summary!r}; the edits want {want} "
                      f"(book: {[(k, c) for k, _, _, c in book_plans]}, "
                      f"cards: {[(k, n, c) for k, _, n, c, _ in card_plans]}); stderr: {err.strip()[:600]}")

        # The people of the book.
        after = dump_book(self.book)
        for pid in [p for p in self.people if p not in expected]:
            del self.people[pid]
        known = {p["slot"]: pid for pid, p in self.people.items()}
        for slot, record in sorted(after.items()):
            pid = known.get(slot)
            if pid is None:
                match = next((c for c in card_added if c[1] == record), None)
                if match is None:
                    self.fail(f"slot {slot} holds {record}, whom no edit made")
                    continue
                card_added.remove(match)
                pid = self.new_person(slot, match[0], record)
                expected[pid] = record
            elif after[slot] != expected[pid]:
                self.fail(f"slot {slot} holds {after[slot]}, the edits want {expected[pid]}")
            self.people[pid]["record"] = after[slot]
        for name, record in card_added:
            self.fail(f"the new card {name} ({record}) is not in the book")
        for pid, p in list(self.people.items()):
            if p["slot"] not in after:
                self.fail(f"{p['record']} (slot {p['slot']}) is missing from the book")
                del self.people[pid]

        # The cards: one per person, each agreeing with the book.
        now = self.cards()
        new_files = [n for n in now if n not in edited_cards]
        for pid in [i for i, p in self.people.items() if p["file"] is None]:
            record = self.people[pid]["record"]
            match = [n for n in new_files if imported([now[n]])[0] == [record]]
            if len(match) != 1:
                self.fail(f"the book's new {record} has {len(match)} new cards")
                continue
            new_files.remove(match[0])
            self.people[pid]["file"] = match[0]
        if new_files:
            self.fail(f"new cards no person was added for: {new_files}")
        files = {p["file"] for p in self.people.values()}
        if set(now) != files:
            self.fail(f"the folder holds {sorted(set(now) - files)} beyond the people's cards and "
                      f"lacks {sorted(files - set(now))}")
        uids = collections.Counter(uid_of(d) for d in now.values())
        for uid, n in uids.items():
            if n > 1 or uid is None:
                self.fail(f"{n} cards have the UID {uid}")
        whole, said = imported(list(now.values()))
        if sorted(whole) != sorted(after.values()):
            self.fail("an import of the folder differs from the book: folder gives "
                      f"{sorted(set(whole) - set(after.values()))}, book holds "
                      f"{sorted(set(after.values()) - set(whole))} ({said.strip()})")

        # Bytes kept.
        for pid, p in self.people.items():
            name = p["file"]
            if name not in edited_cards or name not in now:
                continue
            changed = book_changed.get(pid, set())
            if not changed:
                if now[name] != edited_cards[name]:
                    self.fail(f"{name} was rewritten though its person was not changed in the book:"
                              f"\n{self.diff(edited_cards[name], now[name])}")
            else:
                old_record = before_book.get(p["slot"])
                self.counts["patched card checked"] += 1
                self.check_patch(name, edited_cards[name], now[name], changed, old_record, p["record"])

        # The book is sound, and a second sync has nothing to do.
        sound = run([f"{TOOLS}/kinfolio_editbook", self.book], check=False)
        if sound.returncode != 0 or sound.stdout.strip() != b"sound":
            self.fail(f"the book is not sound: {sound.stdout.decode(errors='replace')}")
        first = self.snapshot()
        rc, numbers, summary, err = self.sync()
        if rc != 0 or numbers != [0] * 7:
            self.fail(f"the second sync ended {rc} with {summary!r}: {err.strip()[:600]}")
        second = self.snapshot()
        if first[0] != second[0]:
            self.fail(f"the second sync wrote in the folder: {self.changed_entries(first[0], second[0])}")
        if first[1] != second[1]:
            self.fail("the second sync wrote beside the book (its folder's entries or stamps "
                      f"changed): {self.changed_entries(first[1], second[1])}", "quiet-book-folder")

    @staticmethod
    def changed_entries(a, b):
        return sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))

    @staticmethod
    def diff(a, b):
        import difflib
        return "\n".join(difflib.unified_diff(a.decode(errors="replace").splitlines(),
                                              b.decode(errors="replace").splitlines(),
                                              "before", "after", lineterm="", n=1))

    def new_person(self, slot, name, record):
        self.next_id += 1
        self.people[self.next_id] = {"slot": slot, "file": name, "record": record}
        return self.next_id

    # --- A patched card keeps what the book's change did not touch.

    def check_patch(self, name, before, after, changed, old, new):
        def complain(what, check=None):
            self.fail(f"{name}, patched for {sorted(changed)}: {what}\n{self.diff(before, after)}", check)

        if before.startswith(b"\xef\xbb\xbf") != after.startswith(b"\xef\xbb\xbf"):
            complain("the byte-order mark was not kept", "byte-order-mark")
        pb, pa = properties(before), properties(after)
        by = lambda props, n: [p for p in props if p[1] == n]
        removed_tels = collections.Counter(p[4] for p in by(pb, "TEL")) - collections.Counter(p[4] for p in by(pa, "TEL"))
        gone_groups = {p[0] for p in by(pb, "TEL") if p[4] in removed_tels and p[0]}
        others = lambda props: [p[4] for p in props if p[1] not in BOOK_PROPS and p[0] not in gone_groups]
        if others(pb) != others(pa):
            complain("lines the book has no field for changed")
        # N and FN.
        nb, na = by(pb, "N"), by(pa, "N")
        if not (set(NAMES) & changed):
            if [p[4] for p in nb] != [p[4] for p in na] or [p[4] for p in by(pb, "FN")] != [p[4] for p in by(pa, "FN")]:
                complain("N or FN changed, though no name did")
        elif nb and na:
            cb, ca = components(nb[0][3]), components(na[0][3])
            keep = [i for i in range(len(cb)) if not (i == 0 and "last" in changed) and not (i == 1 and "first" in changed)]
            for i in keep:
                if i >= len(ca) or ca[i] != cb[i]:
                    complain(f"component {i} of N went from {cb[i]!r} to {ca[i] if i < len(ca) else None!r}",
                             "untouched-components")
            if nb[0][2] != na[0][2]:
                complain(f"N's parameters went from {nb[0][2]!r} to {na[0][2]!r}")
            if len(set(NAMES) & changed) == 1:
                kept = unescape(cb[1] if "last" in changed else cb[0])
                fn = [unescape(p[3]) for p in by(pa, "FN")]
                if not fn or kept not in fn[0]:
                    complain(f"FN {fn} lost the card's spelling {kept!r} of the unchanged name",
                             "untouched-components")
        # ADR.
        ab, aa = by(pb, "ADR"), by(pa, "ADR")
        if not (set(ADDRESS) & changed):
            if [p[4] for p in ab] != [p[4] for p in aa]:
                complain("ADR changed, though no part of the address did")
        else:
            gone = collections.Counter(p[4] for p in ab) - collections.Counter(p[4] for p in aa)
            came = collections.Counter(p[4] for p in aa) - collections.Counter(p[4] for p in ab)
            if sum(gone.values()) > 1 or sum(came.values()) > 1:
                complain("more than one ADR changed")
            elif gone and came:
                was = next(p for p in ab if p[4] in gone)
                now = next(p for p in aa if p[4] in came)
                cb, ca = components(was[3]), components(now[3])
                if was[2] != now[2]:
                    complain(f"the ADR's parameters went from {was[2]!r} to {now[2]!r}")
                index = {"street": 2, "suburb": 3, "postcode": 5}
                for i in range(len(cb)):
                    if i in [index[f] for f in changed if f in index]:
                        continue
                    if i >= len(ca) or ca[i] != cb[i]:
                        complain(f"component {i} of the ADR went from {cb[i]!r} to {ca[i] if i < len(ca) else None!r}",
                                 "untouched-components")
        # TEL: the property a number was read from is the one changed, and only it.
        tb, ta = by(pb, "TEL"), by(pa, "TEL")
        if not (set(PHONES) & changed):
            if [p[4] for p in tb] != [p[4] for p in ta]:
                complain("TEL lines changed, though no number did")
        else:
            came = collections.Counter(p[4] for p in ta) - collections.Counter(p[4] for p in tb)
            phone_changes = [f for f in PHONES if f in changed]
            had = [f for f in phone_changes if old and old[FIELDS.index(f)]]
            has = [f for f in phone_changes if new[FIELDS.index(f)]]
            # A number the book could not hold (it has none) may still be replaced by the
            # book's new one.
            if not len(had) <= sum(removed_tels.values()) <= len(phone_changes) or sum(came.values()) != len(has):
                complain(f"{sum(removed_tels.values())} TEL went and {sum(came.values())} came for "
                         f"{len(had)} numbers the book had and {len(has)} it has")
            gone_prefixes = sorted(p[2] for p in tb if p[4] in removed_tels)
            came_props = [p for p in ta if p[4] in came]
            if had == has and sorted(p[2] for p in came_props) != gone_prefixes:
                complain(f"the TEL's group and parameters went from {gone_prefixes} to {sorted(p[2] for p in came_props)}",
                         "tel-parameters")
            for p in came_props:
                if "VALUE=URI" in p[2].upper() and (not p[3].startswith("tel:") or " " in p[3]):
                    complain(f"the tel: URI {p[3]!r} is not one")
        for prop in ("BDAY", "NOTE"):
            field = "birthday" if prop == "BDAY" else "message"
            if field not in changed and [p[4] for p in by(pb, prop)] != [p[4] for p in by(pa, prop)]:
                complain(f"{prop} changed, though the {field} did not")

    def start(self):
        """A book and a folder with people of their own, paired by a first sync."""
        self.reserved = set()
        lines = []
        for _ in range(5):
            record = self.new_record(card=False)
            lines.append("add|" + edit_line(tuple(record[f] for f in FIELDS)))
        run([f"{TOOLS}/kinfolio_editbook", self.book], ("\n".join(lines) + "\n").encode("cp437"))
        for _ in range(5):
            record = self.new_record(card=True)
            self.uids += 1
            uid = f"hand-{self.seed}-{self.uids:04d}"
            with open(os.path.join(self.folder, f"{uid}.vcf"), "wb") as f:
                f.write(self.hand_card(record, uid))
        rc, numbers, summary, err = self.sync()
        if rc != 0 or numbers != [5, 0, 0, 5, 0, 0, 0]:
            raise Failure(f"seed {self.seed}: the first sync ended {rc} with {summary!r}: {err}")
        book = dump_book(self.book)
        cards = self.cards()
        for slot, record in book.items():
            match = [n for n, d in cards.items() if imported([d])[0] == [record]]
            if len(match) != 1:
                raise Failure(f"seed {self.seed}: {record} has {len(match)} cards after the first sync")
            self.new_person(slot, match[0], record)
        rc, numbers, summary, err = self.sync()
        if rc != 0 or numbers != [0] * 7:
            raise Failure(f"seed {self.seed}: the sync after the first ended {rc} with {summary!r}: {err}")


def main():
    failures = []
    rounds = 0
    counts = collections.Counter()
    for seed in SEEDS:
        model = Model(seed)
        try:
            model.start()
            for model.round in range(1, ROUNDS + 1):
                model.reserved = set()
                model.one_round()
                rounds += 1
                if len(model.failures) > 20:
                    break
        except Failure as e:
            model.fail(str(e))
        for line in model.failures[:20]:
            print("FAIL:", line)
        failures += model.failures
        counts += model.counts
    print(f"{len(SEEDS)} seeds, {rounds} rounds ({', '.join(f'{n} {k}' for k, n in sorted(counts.items()))}), "
          f"{len(failures)} failed checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
