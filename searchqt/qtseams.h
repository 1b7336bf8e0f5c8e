#pragma once

#include "search/searchengine.h"

namespace velkan::searchqt {

// Gives an engine of a Qt host what it was not given: Qt's event loop and the log category
// "velkan.search".
void FillQtDefaults(search::SearchSeams& seams);

} // namespace velkan::searchqt
