#include "gui/parts/Application.h"

#include <QThreadPool>
#include <QtGlobal>

// The resources are linked in statically; Qt's macro declares their function in the namespace it
// is used in, so it has to be used outside any.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

// Qt's raster painting hands every fill taller than about a hundred rows to the global thread
// pool in pieces, waking one thread per core for each of them, even for a line one pixel wide.
// The windows here are small: a page frame of DALI Access woke seven threads per line, which made
// its first frame take longer, and a third more processor time, than drawing it on two.
constexpr int kPaintThreads = 2;

} // namespace

namespace ui {

void setUpApplication() {
    initResources();
    QThreadPool::globalInstance()->setMaxThreadCount(kPaintThreads);
}

} // namespace ui
