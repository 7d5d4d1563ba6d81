// The application base's open and close: pitches saved and given back around the run.
#include "redav/SCMOSAPP.h"

#include "QuendaFramework/SoundBank.h"

void SCMOSAPP::open() {
    auto& bank = Quenda::soundBank();
    for (int id = 0; id < kAppSoundCount; ++id)
        savedFrequency[id] = id < bank.soundCount() ? static_cast<float>(bank.soundFrequency(id)) : -1.0f;
    if (!native) callScript("open");
}

void SCMOSAPP::run() {
    if (!native) callScript("run");
}

void SCMOSAPP::close() {
    if (!native) callScript("close");
    auto& bank = Quenda::soundBank();
    for (int id = 0; id < kAppSoundCount; ++id)
        if (savedFrequency[id] >= 0.0f) bank.setSoundFrequency(id, savedFrequency[id]);
}
