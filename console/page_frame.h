#pragma once
// What every full page shares, whichever layer draws it: how it is left.
namespace noimd::console {

// How a page's own key loop ended. Back: the page has left the screen
// cleared, for the page that opened it to redraw itself. Exit: as F7, the
// program saves and ends.
enum class PageEnd { Back, Exit };

}  // namespace noimd::console
