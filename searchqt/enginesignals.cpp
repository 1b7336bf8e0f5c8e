/*
 * Registers with the engine as its listener on construction and unregisters on destruction,
 * relaying each event as a signal.
 */
#include "searchqt/enginesignals.h"

namespace velkan::searchqt {

EngineSignals::EngineSignals(search::SearchEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    m_engine.AddListener(*this);
}

EngineSignals::~EngineSignals()
{
    m_engine.RemoveListener(*this);
}

} // namespace velkan::searchqt
