/*
 * Keeps the one table pointer in a function-local static; it stays null until install.
 */
#include "webbridge/PageDialogs.h"

namespace {

PageDialogs*& installed()
{
    static PageDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

PageDialogs* PageDialogs::current()
{
    return installed();
}

void PageDialogs::install(PageDialogs* dialogs)
{
    installed() = dialogs;
}
