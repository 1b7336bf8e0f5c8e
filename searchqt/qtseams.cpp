/*
 * Fills in only the event loop and log sink left empty, keeping any seams the host already set.
 */
#include "searchqt/qtseams.h"

#include "searchqt/qteventloop.h"
#include "searchqt/qtlogsink.h"

namespace velkan::searchqt {

void FillQtDefaults(search::SearchSeams& seams)
{
    if (!seams.loop) {
        seams.loop = std::make_shared<QtEventLoop>();
    }
    if (!seams.log) {
        seams.log = std::make_shared<QtLogSink>();
    }
}

} // namespace velkan::searchqt
