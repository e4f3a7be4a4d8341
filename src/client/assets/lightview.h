#pragma once

struct Light;
template<typename T>
class TPoint;

// Where drawn things put their lights for the frame: the map's light view,
// which merges a source with the previous one at the same place and colour.
class LightView
{
public:
    virtual ~LightView() = default;

    virtual void addLightSource(const TPoint<int>& position, const Light& light) = 0;
};
