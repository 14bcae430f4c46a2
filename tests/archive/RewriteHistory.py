# Changes one byte of a document in an archive and computes every hash after
# it again, as whoever can write the file can: the chain then holds, and only
# what was handed over before can tell. Used by the archive's tests.
# Usage: RewriteHistory.py ARCHIVE NUMBER
import hashlib, sqlite3, sys

db = sqlite3.connect(sys.argv[1])
number = int(sys.argv[2])
line = lambda *fields: b''.join(str(f).encode() + b'\n' for f in fields)

doc_id, journal_id, lines = db.execute(
    "SELECT id, journal_id, lines FROM document WHERE number = ? ORDER BY version DESC LIMIT 1", (number,)).fetchone()
lines = bytes([lines[0] ^ 1]) + lines[1:]
db.execute("UPDATE document SET lines = ? WHERE id = ?", (lines, doc_id))

fiscal, client, init_date, init_time, width, simulated = db.execute(
    "SELECT fiscal_memory, client, init_date, init_time, line_width, simulated FROM journal WHERE id = ?",
    (journal_id,)).fetchone()
digest = hashlib.sha256(b'ejournal journal 2\n' + line(fiscal, client, init_date, init_time, width, simulated)).hexdigest()

for (i, n, version, date_word, time_word, kind, count, body) in db.execute(
        "SELECT id, number, version, date_word, time_word, type, line_count, lines FROM document WHERE journal_id = ?",
        (journal_id,)).fetchall():
    content = hashlib.sha256(b'ejournal document 1\n' + line(n, date_word, time_word, kind, count) + body)
    for (service,) in db.execute("SELECT bytes FROM service_line WHERE document_id = ? ORDER BY position", (i,)):
        content.update(line(len(service)) + service)
    doc = hashlib.sha256(b'ejournal document 2\n' + line(digest, version, content.hexdigest())).digest()
    db.execute("UPDATE document SET sha256 = ? WHERE id = ?", (doc, i))

previous = ''
text = lambda value: '' if value is None else value
for (read_id, started, ended, mode, start, end, outcome, reason, documents, count, version, held, free) in db.execute(
        "SELECT id, started, ended, mode, range_from, range_to, outcome, reason, documents, lines, program_version,"
        " device_documents, device_free FROM journal_read WHERE journal_id = ? AND hash IS NOT NULL ORDER BY id",
        (journal_id,)).fetchall():
    h = hashlib.sha256(b'ejournal read 2\n' + line(previous, digest, started, ended, mode, start, end, outcome,
                                                    text(reason), documents, count, version, text(held), text(free)))
    for (doc,) in db.execute("SELECT sha256 FROM document WHERE journal_id = ? AND read_id = ? ORDER BY number, version",
                             (journal_id, read_id)):
        h.update(doc.hex().encode() + b'\n')
    previous = h.hexdigest()
    db.execute("UPDATE journal_read SET hash = ? WHERE id = ?", (previous, read_id))
db.commit()
