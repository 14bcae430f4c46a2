#pragma once

class QCoreApplication;

// The program's texts are English in the source, and a text that counts
// ("%n documents") needs its singular for one: the English plural forms
// are compiled into the program and installed first, so a translation
// installed after them (Bosnian) is asked before them. Both programs call
// it once their application object exists.
void InstallEnglishPlurals(QCoreApplication &app);
