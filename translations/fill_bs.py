#!/usr/bin/env python3
# Writes the Bosnian texts into ejournal_bs.ts after lupdate has refreshed
# it: the translations are kept here, keyed by context and English source,
# so an English text that changes shows up as untranslated instead of
# silently keeping an old translation.
# Usage: translations/fill_bs.py translations/ejournal_bs.ts
import sys
import xml.etree.ElementTree as ET

# The journal's own texts, formats and technical names stay as they are.
BS = {
    ('FindBar', 'Close (Esc)'): 'Zatvori (Esc)',
    ('FindBar', 'Close the find bar'): 'Zatvori traku za pretragu',
    ('FindBar', 'Find:'): 'Traži:',
    ('FindBar', 'Find in the result'): 'Traži u rezultatu',
    ('FindBar', 'Enter or F3: next, Shift+F3: previous'): 'Enter ili F3: sljedeće, Shift+F3: prethodno',
    ('FindBar', 'Go to document:'): 'Idi na dokument:',
    ('FindBar', 'Go to document'): 'Idi na dokument',
    ('FindBar', "The document's number, then Enter"): 'Broj dokumenta, pa Enter',
    ('FindBar', 'not a document number'): 'nije broj dokumenta',
    ('ResultView', 'Original'): 'Original',
    ('ResultView', 'Decoded'): 'Dekodirano',
    ('ResultView', 'Position in file'): 'Položaj u datoteci',
    ('TDebugForm', 'Debug Form'): 'Dijagnostika',
    ('TDebugForm', 'Test results'): 'Rezultati testova',
    ('TDebugForm', 'Test input'): 'Ulaz za test',
    ('TDebugForm', 'Lifebeat:'): 'Otkucaji:',
    ('TDebugForm', 'Lines'): 'Linije',
    ('TDebugForm', 'Queue'): 'Red',
    ('TDebugForm', "'%1' is not a valid integer value"): "'%1' nije ispravan cijeli broj",
    ('TMainForm', 'Close program'): 'Zatvori program',
    ('TMainForm', 'Print'): 'Štampaj',
    ('TMainForm', 'Export as TXT'): 'Izvezi kao TXT',
    ('TMainForm', 'Export to Excel'): 'Izvezi u Excel',
    ('TMainForm', 'Information about Elctronic journal'): 'Informacije o elektronskom žurnalu',
    ('TMainForm', ' Device type '): ' Vrsta uređaja ',
    ('TMainForm', 'Cash Register'): 'Kasa',
    ('TMainForm', 'Fiscal Printer'): 'Fiskalni printer',
    ('TMainForm', 'No connection with Electronic Journal'): 'Nema veze s elektronskim žurnalom',
    ('TMainForm', ' Filter '): ' Filter ',
    ('TMainForm', "By receipt's number"): 'Po broju računa',
    ('TMainForm', 'From'): 'Od',
    ('TMainForm', 'From receipt number'): 'Od broja računa',
    ('TMainForm', 'To'): 'Do',
    ('TMainForm', 'To receipt number'): 'Do broja računa',
    ('TMainForm', 'By dates'): 'Po datumima',
    ('TMainForm', 'From date'): 'Od datuma',
    ('TMainForm', 'From time'): 'Od vremena',
    ('TMainForm', 'To date'): 'Do datuma',
    ('TMainForm', 'To time'): 'Do vremena',
    ('TMainForm', 'All'): 'Sve',
    ('TMainForm', 'Show on screen'): 'Prikaži na ekranu',
    ('TMainForm', 'Save original to file'): 'Sačuvaj original',
    ('TMainForm', 'Save converted to file'): 'Sačuvaj dekodirano',
    ('TMainForm', 'Read electronic journal'): 'Čitaj elektronski žurnal',
    ('TMainForm', 'Result'): 'Rezultat',
    ('TMainForm', ' (simulated journal)'): ' (simulirani žurnal)',
    ('TMainForm', 'Document %1'): 'Dokument %1',
    ('TMainForm', ' of '): ' od ',
    ('TMainForm', 'the read is still running'): 'čitanje je još u toku',
    ('TMainForm', 'no result to look in yet'): 'još nema rezultata za pretragu',
    ('TMainForm', 'not found'): 'nije pronađeno',
    ('TMainForm', 'from the end'): 'od kraja',
    ('TMainForm', 'from the top'): 'od početka',
    ('TMainForm', 'no document index: %1'): 'nema indeksa dokumenata: %1',
    ('TMainForm', 'no document %1 in this result'): 'dokumenta %1 nema u ovom rezultatu',
    ('TMainForm', 'document %1 has no lines in this result'): 'dokument %1 nema linija u ovom rezultatu',
    ('TMainForm', 'Save to file'): 'Sačuvaj u datoteku',
    ('TMainForm', 'TXT files (*.txt)'): 'TXT datoteke (*.txt)',
    ('TMainForm', 'All files (*.*)'): 'Sve datoteke (*.*)',
    ('TMainForm', 'PDF files (*.pdf)'): 'PDF datoteke (*.pdf)',
    ('TMainForm', 'Excel workbooks (*.xlsx)'): 'Excel radne sveske (*.xlsx)',
    ('TMainForm', 'CSV files (*.csv)'): 'CSV datoteke (*.csv)',
    ('TMainForm', 'Success.'): 'Uspješno.',
    ('TMainForm', 'The report was saved as "%1"; the spreadsheet program cannot show it here.'):
        'Izvještaj je sačuvan kao "%1"; program za tabele ga ovdje ne može prikazati.',
    ('TMainForm', 'Excel is missing. Please install it first'): 'Nema Excela. Molimo prvo ga instalirajte',
    ('TMainForm', 'Please make new search'): 'Molimo napravite novu pretragu',
    ('TMainForm', 'Error in Excel'): 'Greška u Excelu',
    ('TPassForm', 'Enter password'): 'Unesite lozinku',
    ('TPassForm', 'Password: '): 'Lozinka: ',
    ('TPassForm', 'OK'): 'U redu',
    ('TPassForm', 'Close'): 'Zatvori',
    ('TPassForm', 'Fiscal Memory'): 'Fiskalna memorija',
    ('TPassForm', 'Client ID'): 'ID klijenta',
    # A text with %n counts: its forms for 1 (21, 31...), for 2 to 4 (22...)
    # and for the rest (5 to 20, 25...), as lupdate lists them for Bosnian.
    ('TPassForm', 'Wrong Password. %n attepts left.'): (
        'Pogrešna lozinka. %n preostali pokušaj.',
        'Pogrešna lozinka. %n preostala pokušaja.',
        'Pogrešna lozinka. %n preostalih pokušaja.'),
    ('TPassForm', 'INIT'): 'INICIJALIZUJ',
    ('TPassForm', 'GENERATE'): 'GENERIŠI',
    ('TPassForm', 'ERASE'): 'OBRIŠI',
    ('TDebugForm', 'Execute'): 'Izvrši',
    ('TDebugForm', 'Send command'): 'Pošalji komandu',
    ('TPassForm', '  This is an initialization function.  '): '  Ovo je funkcija inicijalizacije.  ',
    ('TPassForm', 'Do you want to initialize the journal? '): 'Želite li inicijalizovati žurnal? ',
    ('TPassForm', '  This is an generation function.  '): '  Ovo je funkcija generisanja.  ',
    ('TPassForm', 'Do you want to generate fake data? '): 'Želite li generisati lažne podatke? ',
    ('TPassForm', ' This is an erase function. '): ' Ovo je funkcija brisanja. ',
    ('TPassForm', 'All data will be DESTOYED!!!'): 'Svi podaci će biti UNIŠTENI!!!',
    ('TPassForm', 'Do you want to erase flash? '): 'Želite li obrisati fleš memoriju? ',
    ('TStatusForm', 'Information'): 'Informacija',
    ('TStatusForm', 'Please Wait...'): 'Molimo sačekajte...',
    ('TStatusForm', 'Cancel'): 'Otkaži',
    ('TSysInfoForm', 'Electronic journal info'): 'Podaci o elektronskom žurnalu',
    ('TSysInfoForm', 'Initialization date:'): 'Datum inicijalizacije:',
    ('TSysInfoForm', 'Initialization time:'): 'Vrijeme inicijalizacije:',
    ('TSysInfoForm', 'Fiscal memory No:'): 'Broj fiskalne memorije:',
    ('TSysInfoForm', 'Client No:'): 'Broj klijenta:',
    ('TSysInfoForm', 'Stored documents:'): 'Pohranjeni dokumenti:',
    ('TSysInfoForm', 'Free memory:'): 'Slobodna memorija:',
    ('TSysInfoForm', 'Close'): 'Zatvori',
    ('TSysInfoForm', 'Close program'): 'Zatvori program',
    ('TSysInfoForm', 'Electronic Journal is not initialized'): 'Elektronski žurnal nije inicijalizovan',
    ('TSysInfoForm', 'No connection with Electronic Journal'): 'Nema veze s elektronskim žurnalom',
    ('ejournal', 'Page '): 'Strana ',
    ('ejournal', "Electronic journal's report"): 'Izvještaj elektronskog žurnala',
    ('ejournal', 'Cannot create the workbook.'): 'Radna sveska se ne može napraviti.',
    ('ejournal', 'The file is incomplete.'): 'Datoteka nije potpuna.',
    ('ejournal', 'The printer cannot be used.'): 'Štampač se ne može koristiti.',
    ('ejournal', 'The document index %1 could not be written: %2'): 'Indeks dokumenata %1 nije mogao biti zapisan: %2',
    ('ejournal', 'not a document index'): 'nije indeks dokumenata',
    ('ejournal', 'the document index does not belong to this journal file'): 'indeks dokumenata ne pripada ovoj datoteci žurnala',
    ('ejournal', 'Cannot create file "%1". %2'): 'Ne mogu napraviti datoteku "%1". %2',
    ('ejournal', 'Cannot write file "%1". %2'): 'Ne mogu pisati u datoteku "%1". %2',
    ('ejournal', 'Cannot open file "%1". %2'): 'Ne mogu otvoriti datoteku "%1". %2',
    ('ejournal', 'Cannot read file "%1". %2'): 'Ne mogu čitati datoteku "%1". %2',
    ('ejournal', 'Read cancelled; the %n lines received are kept'): (
        'Čitanje otkazano; sačuvana je %n primljena linija',
        'Čitanje otkazano; sačuvane su %n primljene linije',
        'Čitanje otkazano; sačuvano je %n primljenih linija'),
    ('ejournal', 'Read failed: the %n lines received are kept'): (
        'Čitanje nije uspjelo: sačuvana je %n primljena linija',
        'Čitanje nije uspjelo: sačuvane su %n primljene linije',
        'Čitanje nije uspjelo: sačuvano je %n primljenih linija'),
    ('ejournal', 'The receipt number in "%1" (%2) is greater than the one in "%3" (%4).'):
        'Broj računa u "%1" (%2) veći je od broja u "%3" (%4).',
    ('ejournal', 'The date and time in "%1" (%2) are after those in "%3" (%4).'):
        'Datum i vrijeme u "%1" (%2) su poslije onih u "%3" (%4).',
    ('ejournal', 'Found %1 documents, %2 lines, about %3 pages'): 'Pronađeno dokumenata: %1, linija: %2, oko %3 strana',
    ('ejournal', 'The receipt number in "%1" must be a whole number up to 2147483647.'):
        'Broj računa u "%1" mora biti cijeli broj do 2147483647.',
    ('ejournal', 'from document '): 'od dokumenta ',
    ('ejournal', ' to document '): ' do dokumenta ',
    ('ejournal', 'from %1 %2 to %3 %4'): 'od %1 %2 do %3 %4',
    ('ejournal', 'No stored documents'): 'Nema pohranjenih dokumenata',
    ('ejournal', 'all stored documents'): 'svi pohranjeni dokumenti',
    ('ejournal', '       Number of documents are more then 5000.       \n\rInformation about documents will not be dislayed on PC\n\rDo you want to continue?'):
        '       Broj dokumenata je veći od 5000.       \n\rPodaci o dokumentima neće biti prikazani na računaru\n\rŽelite li nastaviti?',
    ('ejournal', 'Please choose type of serching'): 'Molimo izaberite vrstu pretrage',
    ('ejournal', 'Done'): 'Gotovo',
    ('ejournal', 'Electronic journal was initialized'): 'Elektronski žurnal je inicijalizovan',
    ('ejournal', 'Electronic journal was erased.'): 'Elektronski žurnal je obrisan.',
    ('ejournal', 'Starting generation of data....'): 'Počinje generisanje podataka....',
    ('ejournal', 'Communication timeout (no responce from device)'): 'Isteklo vrijeme komunikacije (uređaj ne odgovara)',
    ('ejournal', 'Document number is out of range'): 'Broj dokumenta je izvan opsega',
    ('ejournal', 'No communication with device'): 'Nema komunikacije s uređajem',
    ('ejournal', 'Find other device'): 'Pronađen drugi uređaj',
    ('ejournal', 'No device found'): 'Uređaj nije pronađen',
    ('ejournal', 'Error writing to USB'): 'Greška pri pisanju na USB',
    ('ejournal', 'Error reading from USB'): 'Greška pri čitanju s USB-a',
    ('ejournal', 'Invalid packet length'): 'Neispravna dužina paketa',
    ('ejournal', 'Error opening device: '): 'Greška pri otvaranju uređaja: ',
    ('ejournal', '. Reset hardware and try again.'): '. Resetujte uređaj i pokušajte ponovo.',
    ('ejournal', 'Found other device'): 'Pronađen drugi uređaj',
    ('ejournal', 'Error writing to USB. Wrote %1 of %2 bytes. '): 'Greška pri pisanju na USB. Zapisano %1 od %2 bajtova. ',
    ('ejournal', 'Error reading from  USB. Read %1 of %2 bytes'): 'Greška pri čitanju s USB-a. Pročitano %1 od %2 bajtova',
    ('ejournal', 'Another journal was attached; the read stopped.'): 'Priključen je drugi žurnal; čitanje je zaustavljeno.',
    ('ejournal', "The journal's lines are %1 characters long: choose %2."): 'Linije žurnala imaju %1 znakova: izaberite %2.',
    ('ejournal', "The journal's lines are not %1 characters long: an answer of %2 lines carried %3 bytes."):
        'Linije žurnala nemaju %1 znakova: odgovor od %2 linija nosio je %3 bajtova.',
    ('TMainForm', 'New since last read'): 'Novo od zadnjeg čitanja',
    ('TMainForm', 'The documents after the last one the archive holds'): 'Dokumenti poslije zadnjeg koji je u arhivi',
    ('TMainForm', "There is no archive: none of the journal's %n stored documents is kept."): (
        'Nema arhive: nijedan od %n pohranjenog dokumenta žurnala nije sačuvan.',
        'Nema arhive: nijedan od %n pohranjena dokumenta žurnala nije sačuvan.',
        'Nema arhive: nijedan od %n pohranjenih dokumenata žurnala nije sačuvan.'),
    ('TMainForm', "%n of the journal's stored documents are not in the archive."): (
        '%n pohranjeni dokument žurnala nije u arhivi.',
        '%n pohranjena dokumenta žurnala nisu u arhivi.',
        '%n pohranjenih dokumenata žurnala nije u arhivi.'),
    ('ejournal', 'The archive "%1" could not be used: %2'): 'Arhiva "%1" se ne može koristiti: %2',
    ('ejournal', 'its folder cannot be made'): 'njena fascikla se ne može napraviti',
    ('ejournal', 'the SQLite driver of Qt (libqt6sql6-sqlite) is not installed'):
        'Qt-ov SQLite drajver (libqt6sql6-sqlite) nije instaliran',
    ('ejournal', 'it was made by a newer version of the program'): 'napravila ju je novija verzija programa',
    ('ejournal', 'Document %1 differs from the copy read on %2'): 'Dokument %1 se razlikuje od kopije pročitane %2',
    ('ejournal', 'Nothing new since the last read.'): 'Ništa novo od zadnjeg čitanja.',
    ('ejournal', 'Another read is writing %1'): 'Drugo čitanje upisuje %1',
    ('ejournal', 'New since last read needs the archive.'): 'Za novo od zadnjeg čitanja potrebna je arhiva.',
    ('ejournal', 'Error'): 'Greška',
    ('ejournal', 'Warning'): 'Upozorenje',
    ('ejournal', 'Information'): 'Informacija',
    ('ejournal', 'Confirm'): 'Potvrda',
    # Without the device: the archive opened, checked, a journal file opened.
    ('JournalCheck', "%1 does not hold lines of this journal's width (%2 characters)"):
        '%1 ne sadrži linije širine ovog žurnala (%2 znakova)',
    ('JournalCheck', '%1 has no index that matches it; it was not compared'):
        '%1 nema indeks koji mu odgovara; nije upoređen',
    ('JournalCheck', 'client %1  initialised %2 %3  %n documents'): (
        'klijent %1  inicijalizovan %2 %3  %n dokument',
        'klijent %1  inicijalizovan %2 %3  %n dokumenta',
        'klijent %1  inicijalizovan %2 %3  %n dokumenata'),
    ('JournalCheck', '  last read %1'): '  posljednje čitanje %1',
    ('JournalCheck', 'document %1 is missing; if the device still holds it, ejournal-read --numbers %1 %2 reads it into the archive'):
        'nedostaje dokument %1; ako ga uređaj još čuva, ejournal-read --numbers %1 %2 ga učitava u arhivu',
    ('JournalCheck', 'documents %1 to %2 are missing; if the device still holds them, ejournal-read --numbers %1 %2 reads them into the archive'):
        'nedostaju dokumenti od %1 do %2; ako ih uređaj još čuva, ejournal-read --numbers %1 %2 ih učitava u arhivu',
    ('JournalCheck', 'document %1 is missing; if the device still holds it, "Read what is missing" reads it into the archive'):
        'nedostaje dokument %1; ako ga uređaj još čuva, "Učitaj ono što nedostaje" ga učitava u arhivu',
    ('JournalCheck', 'documents %1 to %2 are missing; if the device still holds them, "Read what is missing" reads them into the archive'):
        'nedostaju dokumenti od %1 do %2; ako ih uređaj još čuva, "Učitaj ono što nedostaje" ih učitava u arhivu',
    ('JournalCheck', 'the read of %1 does not match its chained hash: the archive was changed outside the program'):
        'čitanje od %1 ne odgovara svom ulančanom hešu: arhiva je promijenjena izvan programa',
    ('JournalCheck', 'the read of %1 ended, but its hash is gone: the archive was changed outside the program'):
        'čitanje od %1 je završeno, ali njegovog heša nema: arhiva je promijenjena izvan programa',
    ('TOpenArchiveForm', 'Read what is missing'): 'Učitaj ono što nedostaje',
    ('TOpenArchiveForm', 'Read the documents the check found missing from the attached device into the archive'):
        'Učitaj s priključenog uređaja u arhivu dokumente za koje je provjera našla da nedostaju',
    ('TOpenArchiveForm', 'Read documents %1 to %2 from the attached device into the archive'):
        'Učitaj dokumente od %1 do %2 s priključenog uređaja u arhivu',
    ('TOpenArchiveForm', 'The device that holds this journal is not attached'):
        'Uređaj koji čuva ovaj žurnal nije priključen',
    ('JournalCheck', 'document %1 is dated before the document before it'):
        'dokument %1 ima datum raniji od dokumenta prije njega',
    ('JournalCheck', 'document %1 was read with two different contents; both are kept'):
        'dokument %1 je pročitan s dva različita sadržaja; oba su sačuvana',
    ('JournalCheck', 'document %1 (version %2) does not match its hash: it was changed outside the program'):
        'dokument %1 (verzija %2) ne odgovara svom hešu: promijenjen je izvan programa',
    ('JournalCheck', 'read %1 does not match its chained hash: the archive was changed outside the program'):
        'čitanje %1 ne odgovara svom ulančanom hešu: arhiva je promijenjena izvan programa',
    ('JournalCheck', 'read %1 is gone though its documents are held: the archive was changed outside the program'):
        'čitanja %1 nema, a njegovi dokumenti su tu: arhiva je promijenjena izvan programa',
    ('JournalCheck', 'read %1 never ended (the program was killed); its documents are checked, it has no hash'):
        'čitanje %1 nikad nije završeno (program je prekinut); njegovi dokumenti su provjereni, heš nema',
    ('JournalCheck', '%1 holds document %2, which the archive does not'):
        '%1 sadrži dokument %2, kojeg u arhivi nema',
    ('JournalCheck', '%1 holds document %2 unlike every copy the archive keeps'):
        '%1 sadrži dokument %2 drukčiji od svake kopije u arhivi',
    ('JournalCheck', 'The journal is whole.'): 'Žurnal je potpun.',
    ('JournalCheck', 'The journal is not whole.'): 'Žurnal nije potpun.',
    ('TMainForm', 'Open archive'): 'Otvori arhivu',
    ('TMainForm', 'Open archive (Ctrl+O)'): 'Otvori arhivu (Ctrl+O)',
    ('TMainForm', 'There is no archive at %1.'): 'Na %1 nema arhive.',
    ('TMainForm', 'The archive holds no journal %1.'): 'Arhiva ne sadrži žurnal %1.',
    ('TMainForm', 'No folder for the journal file could be made: %1'):
        'Nije moguće napraviti fasciklu za datoteku žurnala: %1',
    ('TMainForm', '%1 from the archive'): '%1 iz arhive',
    ('TMainForm', 'Cannot open file "%1". %2'): 'Nije moguće otvoriti datoteku "%1". %2',
    ('TMainForm', '"%1" is not a journal file: its lines are not all of one length, each ended by CR LF.'):
        '"%1" nije datoteka žurnala: njene linije nisu sve iste dužine, svaka završena s CR LF.',
    ('TOpenArchiveForm', 'Open archive'): 'Otvori arhivu',
    ('TOpenArchiveForm', 'Journals in the archive'): 'Žurnali u arhivi',
    ('TOpenArchiveForm', 'Fiscal memory No'): 'Broj fiskalne memorije',
    ('TOpenArchiveForm', 'Client No'): 'Broj klijenta',
    ('TOpenArchiveForm', 'Initialised'): 'Inicijalizovan',
    ('TOpenArchiveForm', 'Documents'): 'Dokumenti',
    ('TOpenArchiveForm', 'Numbers'): 'Brojevi',
    ('TOpenArchiveForm', 'Dates'): 'Datumi',
    ('TOpenArchiveForm', 'Last read'): 'Posljednje čitanje',
    ('TOpenArchiveForm', "By receipt's number"): 'Po broju računa',
    ('TOpenArchiveForm', 'From'): 'Od',
    ('TOpenArchiveForm', 'From receipt number'): 'Od broja računa',
    ('TOpenArchiveForm', 'To'): 'Do',
    ('TOpenArchiveForm', 'To receipt number'): 'Do broja računa',
    ('TOpenArchiveForm', 'By dates'): 'Po datumima',
    ('TOpenArchiveForm', 'From date'): 'Od datuma',
    ('TOpenArchiveForm', 'To date'): 'Do datuma',
    ('TOpenArchiveForm', 'All'): 'Sve',
    ('TOpenArchiveForm', 'Check of the journal'): 'Provjera žurnala',
    ('TOpenArchiveForm', 'Check'): 'Provjeri',
    ('TOpenArchiveForm', 'Journal file...'): 'Datoteka žurnala...',
    ('TOpenArchiveForm', 'Open a journal file (Original_*.txt) an earlier version or another computer wrote'):
        'Otvori datoteku žurnala (Original_*.txt) koju je napisala ranija verzija ili drugi računar',
    ('TOpenArchiveForm', 'Open'): 'Otvori',
    ('TOpenArchiveForm', 'Cancel'): 'Otkaži',
    ('TOpenArchiveForm', 'Journals in the archive %1'): 'Žurnali u arhivi %1',
    ('TOpenArchiveForm', 'There is no archive at %1 yet: a read makes it. A journal file can still be opened.'):
        'Na %1 još nema arhive: pravi je čitanje. Datoteka žurnala se ipak može otvoriti.',
    ('TOpenArchiveForm', 'Open a journal file'): 'Otvori datoteku žurnala',
    ('TOpenArchiveForm', 'Journal files (Original_*.txt);;All files (*)'):
        'Datoteke žurnala (Original_*.txt);;Sve datoteke (*)',
    ('ejournal', 'The archive does not hold documents %1.'): (
        'Arhiva ne sadrži dokument %1.',
        'Arhiva ne sadrži dokumente %1.',
        'Arhiva ne sadrži dokumente %1.'),
    ('TMainForm', 'Save the result as an .xlsx workbook instead? A spreadsheet program opens it later, here or on another computer.'):
        'Sačuvati rezultat kao .xlsx radnu svesku? Program za tabele je otvara kasnije, ovdje ili na drugom računaru.',
    ('TMainForm', 'Save as a workbook'): 'Sačuvaj kao radnu svesku',
    ('TMainForm', 'Excel workbooks (*.xlsx);;All files (*.*)'): 'Excel radne sveske (*.xlsx);;Sve datoteke (*.*)',
    ('TMainForm', 'The workbook was saved as "%1".'): 'Radna sveska je sačuvana kao "%1".',
    ('JournalCheck', ', %1 to %2, %3 to %4'): ', %1 do %2, %3 do %4',
    # A period handed over.
    ('TOpenArchiveForm', 'Hand over...'): 'Predaj...',
    ('TOpenArchiveForm', 'Write the chosen documents as a signed bundle an inspector checks with standard tools'):
        'Zapiši odabrane dokumente kao potpisan paket koji inspektor provjerava standardnim alatima',
    ('TOpenArchiveForm', 'Hand over'): 'Predaja',
    ('TOpenArchiveForm', 'Bundles (*.zip);;All files (*)'): 'Paketi (*.zip);;Sve datoteke (*)',
    ('TOpenArchiveForm', 'The bundle of %n documents was written to %1.\n\nIt is signed with the key SHA256:%2. '
                         'Give the inspector this fingerprint before, by other means than the bundle.'): (
        'Paket od %n dokumenta zapisan je u %1.\n\nPotpisan je ključem SHA256:%2. Dajte inspektoru ovaj otisak '
        'unaprijed, drugim putem, ne uz paket.',
        'Paket od %n dokumenta zapisan je u %1.\n\nPotpisan je ključem SHA256:%2. Dajte inspektoru ovaj otisak '
        'unaprijed, drugim putem, ne uz paket.',
        'Paket od %n dokumenata zapisan je u %1.\n\nPotpisan je ključem SHA256:%2. Dajte inspektoru ovaj otisak '
        'unaprijed, drugim putem, ne uz paket.'),
    # Which till needs attention.
    ('TOpenArchiveForm', 'Status'): 'Stanje',
    ('TOpenArchiveForm', 'in order'): 'u redu',
    ('TOpenArchiveForm', 'needs attention'): 'traži pažnju',
    ('ejournal', 'No device found: nothing was read.'): 'Uređaj nije pronađen: ništa nije pročitano.',
    ('TillStatus', 'never read completely'): 'nikad potpuno pročitana',
    ('TillStatus', 'not read for %n days'): (
        'nije čitana %n dan', 'nije čitana %n dana', 'nije čitana %n dana'),
    ('TillStatus', 'its device is full in about %n days'): (
        'uređaj će biti pun za otprilike %n dan', 'uređaj će biti pun za otprilike %n dana',
        'uređaj će biti pun za otprilike %n dana'),
    ('TillStatus', 'its device has %1 bytes free, less than %2'): 'uređaj ima %1 slobodnih bajtova, manje od %2',
    ('TillStatus', '%n of the documents its device held were never archived'): (
        '%n dokument koji je uređaj držao nikad nije arhiviran', '%n dokumenta koja je uređaj držao nikad nisu arhivirana',
        '%n dokumenata koje je uređaj držao nikad nije arhivirano'),
    ('TillStatus', 'the check after its last read found the chain broken: run ejournal-read --verify %1'):
        'provjera nakon posljednjeg čitanja našla je prekinut lanac: pokrenite ejournal-read --verify %1',
    ('TillStatus', 'last completed read %1 (%n days ago)'): (
        'posljednje završeno čitanje %1 (prije %n dan)', 'posljednje završeno čitanje %1 (prije %n dana)',
        'posljednje završeno čitanje %1 (prije %n dana)'),
    ('TillStatus', 'device held %1 (%2 never archived)'): 'uređaj je držao %1 (%2 nikad arhivirano)',
    ('TillStatus', 'free %1 bytes (about %n days)'): (
        'slobodno %1 bajtova (otprilike %n dan)', 'slobodno %1 bajtova (otprilike %n dana)',
        'slobodno %1 bajtova (otprilike %n dana)'),
    ('TillStatus', 'free %1 bytes'): 'slobodno %1 bajtova',
    # The archive as a record.
    ('ejournal', 'it was opened only to be read'): 'otvorena je samo za čitanje',
    ('ejournal', "it holds a simulated journal %1 of the same identity; the device's journal is not mixed with it"):
        'sadrži simulirani žurnal %1 istog identiteta; žurnal uređaja se s njim ne miješa',
    ('ejournal', 'it holds the fiscal journal %1 of the same identity; a simulated journal is not mixed with it'):
        'sadrži fiskalni žurnal %1 istog identiteta; simulirani žurnal se s njim ne miješa',
    ('ejournal', 'version %1 of document %2 is there already'): 'verzija %1 dokumenta %2 već postoji',
    ('ejournal', 'it is not an archive of this program (an SQLite database of other tables); it was left as it is'):
        'to nije arhiva ovog programa (SQLite baza s drugim tabelama); ostavljena je kakva jeste',
    ('ejournal', 'it was made by a newer version of the program'): 'napravila ju je novija verzija programa',
    ('ejournal', 'the connection to it was lost'): 'veza s njom je izgubljena',
    ('ejournal', 'another program kept it busy for more than %1 seconds (%2)'):
        'drugi program ju je držao zauzetom duže od %1 sekundi (%2)',
    ('ejournal', 'the PostgreSQL driver of Qt (libqt6sql6-psql) is not installed'):
        'Qt-ov PostgreSQL drajver (libqt6sql6-psql) nije instaliran',
    ('ejournal', 'the SQLite driver of Qt (libqt6sql6-sqlite) is not installed'):
        'Qt-ov SQLite drajver (libqt6sql6-sqlite) nije instaliran',
    ('ejournal', 'its folder cannot be made'): 'njena fascikla se ne može napraviti',
    ('ejournal', 'it is not a PostgreSQL address (postgresql://USER@HOST[:PORT]/DATABASE)'):
        'to nije PostgreSQL adresa (postgresql://KORISNIK@RAČUNAR[:PORT]/BAZA)',
    ('ejournal', 'A password is never given on the command line: PostgreSQL takes it from PGPASSWORD or ~/.pgpass.'):
        'Lozinka se nikad ne daje u komandnoj liniji: PostgreSQL je uzima iz PGPASSWORD ili ~/.pgpass.',
    ('ejournal', '"%1" is not a setting the archive takes'): '"%1" nije postavka koju arhiva prima',
    ('ejournal', "The archive's address names no database: postgresql://USER@HOST[:PORT]/DATABASE"):
        'Adresa arhive ne navodi bazu: postgresql://KORISNIK@RAČUNAR[:PORT]/BAZA',
    ('ejournal', 'Documents %1 of %2 do not match their hashes in %3: they were not copied.'):
        'Dokumenti %1 žurnala %2 ne odgovaraju svojim hešovima u %3: nisu kopirani.',
    ('ejournal', 'Documents %1 do not match their hashes: they were changed outside the program and are left out.'):
        'Dokumenti %1 ne odgovaraju svojim hešovima: mijenjani su izvan programa i izostavljeni su.',
    ('ejournal', 'simulated journal'): 'simulirani žurnal',
    ('TMainForm', '%1 from the archive (simulated journal)'): '%1 iz arhive (simulirani žurnal)',
    ('TMainForm', 'left out, changed outside the program: %1'): 'izostavljeno, mijenjano izvan programa: %1',
    ('JournalCheck', 'document %1 is kept twice with the same content (version %2 repeats an earlier one)'):
        'dokument %1 je sačuvan dvaput s istim sadržajem (verzija %2 ponavlja raniju)',
    ('JournalCheck', 'document %1 (version %2) was read from another journal (%3), not this one: the archive was '
                     'changed outside the program'):
        'dokument %1 (verzija %2) pročitan je iz drugog žurnala (%3), ne iz ovog: arhiva je mijenjana izvan programa',
    ('JournalCheck', "the journal's own fields (client, initialisation, line width or simulated mark) are not those "
                     "its reads recorded: the archive was changed outside the program"):
        'vlastita polja žurnala (klijent, inicijalizacija, širina linije ili oznaka simulacije) nisu ona koja su '
        'njegova čitanja zapisala: arhiva je mijenjana izvan programa',
    ('JournalCheck', "the journal's line width says %1 characters, but its documents were read %2 characters wide"):
        'širina linije žurnala je %1 znakova, ali su njegovi dokumenti pročitani sa %2 znakova',
    ('JournalCheck', ' (it covers %n documents, %1 to %2)'): (
        ' (obuhvata %n dokument, od %1 do %2)',
        ' (obuhvata %n dokumenta, od %1 do %2)',
        ' (obuhvata %n dokumenata, od %1 do %2)'),
    ('JournalCheck', 'read %1 of %2 ended, but its hash is gone: the archive was changed outside the program'):
        'čitanje %1 od %2 je završeno, ali njegovog heša nema: arhiva je mijenjana izvan programa',
    ('JournalCheck', 'the journal has no reads: they were deleted outside the program'):
        'žurnal nema čitanja: obrisana su izvan programa',
    ('JournalCheck', 'the journal holds no documents, though its reads handed %1 over: they were deleted outside '
                     'the program'):
        'žurnal nema dokumenata, iako su njegova čitanja predala %1: obrisani su izvan programa',
}



# lupdate writes a carriage return as <byte value="xd"/>, since XML would
# turn a bare one into a line feed: a text is read and written that way.
def read_text(element):
    text = element.text or ''
    for byte in element.findall('byte'):
        text += chr(int(byte.get('value').lstrip('x'), 16)) + (byte.tail or '')
    return text


def write_text(element, text):
    for byte in element.findall('byte'):
        element.remove(byte)
    pieces = text.split('\r')
    element.text = pieces[0]
    for piece in pieces[1:]:
        byte = ET.SubElement(element, 'byte', value='xd')
        byte.tail = piece


path = sys.argv[1]
tree = ET.parse(path)
done = 0
missing = []
for context in tree.getroot().findall('context'):
    name = context.find('name').text
    for message in context.findall('message'):
        source = read_text(message.find('source'))
        translation = message.find('translation')
        text = BS.get((name, source))
        forms = translation.findall('numerusform')
        if text is None or isinstance(text, tuple) != bool(forms) or (forms and len(text) != len(forms)):
            translation.set('type', 'unfinished')
            for form in forms:
                form.text = None
            if not forms:
                write_text(translation, '')
            missing.append((name, source))
            continue
        translation.attrib.pop('type', None)
        if forms:
            for form, form_text in zip(forms, text):
                write_text(form, form_text)
        else:
            write_text(translation, text)
        done += 1
tree.write(path, encoding='utf-8', xml_declaration=True)
print(f'{done} texts in Bosnian')
for name, source in missing:
    print(f'untranslated: {name}: {source!r}', file=sys.stderr)
