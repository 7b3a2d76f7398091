/*
 * Provides the one definition of the slot through which track components find the race.
 */
#include "track/RaceReport.h"

namespace game {

ds::EngineInstance<RaceReport> RaceReport::current;

DS_DEFINE_COMPONENT(RaceReport, ds::Component)

}  // namespace game
