#!/usr/bin/env python3
"""Fills the English plural forms into ejournal_en.ts.

The program's texts are English in the source; a text that counts (%n) is
written there in the plural. lupdate -pluralonly (the update_translations
target) keeps in ejournal_en.ts only those texts; this gives each its form
for one. Run after update_translations:

    python3 translations/fill_en.py translations/ejournal_en.ts

A text missing here stays unfinished, and the translation test names it.
"""
import sys
import xml.etree.ElementTree as ET

# (context, source): the form for one; the plural is the source itself.
ONE = {
    ('JournalCheck', 'client %1  initialised %2 %3  %n documents'):
        'client %1  initialised %2 %3  %n document',
    ('JournalCheck', ' (it covers %n documents, %1 to %2)'): ' (it covers %n document, %1 to %2)',
    ('TMainForm', "There is no archive: none of the journal's %n stored documents is kept."):
        "There is no archive: the journal's %n stored document is not kept.",
    ('TMainForm', "%n of the journal's stored documents are not in the archive."):
        "%n of the journal's stored documents is not in the archive.",
    ('TOpenArchiveForm', 'The bundle of %n documents was written to %1.\n\nIt is signed with the key SHA256:%2. '
                         'Give the inspector this fingerprint before, by other means than the bundle.'):
        'The bundle of %n document was written to %1.\n\nIt is signed with the key SHA256:%2. '
        'Give the inspector this fingerprint before, by other means than the bundle.',
    ('TPassForm', 'Wrong Password. %n attepts left.'): 'Wrong Password. %n attept left.',
    ('TillStatus', 'not read for %n days'): 'not read for %n day',
    ('TillStatus', 'its device is full in about %n days'): 'its device is full in about %n day',
    ('TillStatus', '%n of the documents its device held were never archived'):
        '%n of the documents its device held was never archived',
    ('TillStatus', 'last completed read %1 (%n days ago)'): 'last completed read %1 (%n day ago)',
    ('TillStatus', 'free %1 bytes (about %n days)'): 'free %1 bytes (about %n day)',
    ('ejournal', 'The archive does not hold documents %1.'): 'The archive does not hold document %1.',
    ('ejournal', 'Read cancelled; the %n lines received are kept'): 'Read cancelled; the %n line received is kept',
    ('ejournal', 'Read failed: the %n lines received are kept'): 'Read failed: the %n line received is kept',
}

path = sys.argv[1]
tree = ET.parse(path)
done, missing = 0, []
for context in tree.getroot().findall('context'):
    name = context.find('name').text
    for message in context.findall('message'):
        source = message.find('source').text or ''
        translation = message.find('translation')
        forms = translation.findall('numerusform')
        one = ONE.get((name, source))
        if one is None or len(forms) != 2:
            translation.set('type', 'unfinished')
            missing.append((name, source))
            continue
        translation.attrib.pop('type', None)
        forms[0].text, forms[1].text = one, source
        done += 1
tree.write(path, encoding='utf-8', xml_declaration=True)
print(f'{done} texts with their English form for one')
for name, source in missing:
    print(f'no form for one: {name}: {source!r}', file=sys.stderr)
