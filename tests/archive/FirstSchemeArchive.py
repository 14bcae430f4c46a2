# Writes an archive as the program wrote it before its hashes named their
# journal: its tables, user_version 1, one journal, three documents and one
# read, each with the hash of that version. Used by the archive's tests.
import hashlib, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript('''
CREATE TABLE journal (id INTEGER PRIMARY KEY, fiscal_memory TEXT NOT NULL, client TEXT NOT NULL,
 init_date TEXT NOT NULL, init_time TEXT NOT NULL, line_width INTEGER NOT NULL,
 UNIQUE (fiscal_memory, init_date, init_time));
CREATE TABLE journal_read (id INTEGER PRIMARY KEY, journal_id INTEGER NOT NULL REFERENCES journal(id),
 started TEXT NOT NULL, ended TEXT, mode TEXT NOT NULL, range_from TEXT NOT NULL, range_to TEXT NOT NULL,
 outcome TEXT, reason TEXT, documents INTEGER, lines INTEGER, program_version TEXT NOT NULL, hash TEXT);
CREATE TABLE document (id INTEGER PRIMARY KEY, journal_id INTEGER NOT NULL REFERENCES journal(id),
 number INTEGER NOT NULL, version INTEGER NOT NULL, date TEXT, time TEXT, date_word INTEGER NOT NULL,
 time_word INTEGER NOT NULL, type INTEGER NOT NULL, line_count INTEGER NOT NULL, lines BLOB NOT NULL,
 read_id INTEGER NOT NULL REFERENCES journal_read(id), sha256 BLOB NOT NULL, UNIQUE (journal_id, number, version));
CREATE INDEX document_read ON document (read_id);
CREATE TABLE service_line (document_id INTEGER NOT NULL REFERENCES document(id), position INTEGER NOT NULL,
 bytes BLOB NOT NULL, PRIMARY KEY (document_id, position)) WITHOUT ROWID;
PRAGMA user_version = 1;
''')
db.execute("INSERT INTO journal VALUES (1, 'AB123456', 'BA04200241355', '2025-01-08', '09:05:00', 18)")
hashes = []
for n in range(3):
    lines = (b'RECEIPT %02d        ' % n)[:18] + b'TOTAL        1,00 '[:18]
    date_word, time_word = (25 << 9) | (1 << 5) | (12 + n), 930 + n
    h = hashlib.sha256(b'ejournal document 1\n' + b''.join(b'%d\n' % f for f in (n, date_word, time_word, 1, 2))
                       + lines).digest()
    hashes.append(h)
    db.execute("INSERT INTO document VALUES (?, 1, ?, 1, ?, ?, ?, ?, 1, 2, ?, 1, ?)",
               (n + 1, n, '2025-01-%02d' % (12 + n), '09:%02d' % (30 + n), date_word, time_word, lines, h))
fields = ['', 'AB123456', '2025-01-08', '09:05:00', '2026-12-01T10:00:00Z', '2026-12-01T10:00:05Z', 'numbers',
          '0', '2', 'completed', '', '3', '6', 'ejournal-read 1.1']
read = hashlib.sha256(b'ejournal read 1\n' + b''.join(f.encode() + b'\n' for f in fields)
                      + b''.join(h.hex().encode() + b'\n' for h in hashes)).hexdigest()
db.execute("INSERT INTO journal_read VALUES (1, 1, ?, ?, 'numbers', '0', '2', 'completed', '', 3, 6, ?, ?)",
           (fields[4], fields[5], fields[13], read))
db.commit()
