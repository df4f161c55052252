#pragma once

class QLocale;

namespace quillbrook {

// Shows the program's texts, and Qt's own (the dialogs' buttons), in the
// language of the locale where a translation exists. English is the source
// language and stays wherever no translation of the locale's language has a
// text; the English plural forms come from the program's own English
// translation. Call once the application object exists.
void installTranslations(const QLocale& locale);

} // namespace quillbrook
