/*
 * Builds the progress window when the mail-access header can be included, and compiles to a
 * nullptr result otherwise.
 */
#include "shell/ui/ProgressFormSlot.h"

#if __has_include("mailaccess/ui/TProgressForm.h")
#include "mailaccess/ui/TProgressForm.h"
#define QUILLET_HAS_PROGRESS_FORM 1
#endif

TProgressForm* createProgressForm(QWidget* mainWindow)
{
#ifdef QUILLET_HAS_PROGRESS_FORM
    return new TProgressForm(mainWindow);
#else
    (void)mainWindow;
    return nullptr;
#endif
}
