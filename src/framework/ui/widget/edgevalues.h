#pragma once

// Four values, one per side, in CSS order.
template<typename T>
struct EdgeValues
{
    T top{};
    T right{};
    T bottom{};
    T left{};

    bool operator==(const EdgeValues&) const = default;
};
