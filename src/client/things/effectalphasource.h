#pragma once

// The transparency that the client sets for effects and missiles, as the
// game objects read it while they draw. The client installs itself
// (setEffectAlphaSource); until then the stand-in answers opaque for all.
//
// Read from the recording tasks: implementations keep the values atomic.

#include <cstdint>

class EffectAlphaSource
{
public:
    virtual ~EffectAlphaSource() = default;

    // Of every effect.
    virtual float getEffectAlpha() const { return 1.0f; }
    // Of the effects of one source kind (see Effect::SourceKind); any other
    // kind is an own spell.
    virtual float getEffectAlpha(uint8_t kind) const
    {
        (void)kind;
        return 1.0f;
    }
    virtual float getMissileAlpha() const { return 1.0f; }
};

EffectAlphaSource& effectAlphaSource();
// Null restores the stand-in.
void setEffectAlphaSource(EffectAlphaSource* source);
