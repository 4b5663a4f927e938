#pragma once

#include "LptRestingStates.h"

class LptOutputs;

// The settings-file loader's parallel-port step, carried out by the program's output lines.
class LptLoadStates : public LptRestingStates {
public:
    explicit LptLoadStates(LptOutputs& outputs)
        : m_outputs(outputs)
    {
    }
    void resetCache() override;
    bool applyRestingStates(const DeviceTable& devices) override;

private:
    LptOutputs& m_outputs;
};
