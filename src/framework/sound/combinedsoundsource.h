#pragma once

#include "soundsource.h"

// A source made of several, as scripts know the class; it adds no operation
// of its own, and the sound system makes none.
class CombinedSoundSource : public SoundSource
{
public:
    CombinedSoundSource() { m_sourceType = CombinedSource; }
};
