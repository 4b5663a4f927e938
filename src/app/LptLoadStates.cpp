#include "LptLoadStates.h"

#include "alarms/LptOutputs.h"

void LptLoadStates::resetCache()
{
    m_outputs.resetCache();
}

bool LptLoadStates::applyRestingStates(const DeviceTable& devices)
{
    return m_outputs.applyRestingStates(devices);
}
