// A fixed-size vector of plain values, laid out as a bare array so that its address can be handed
// to the glVertex*v functions.
#pragma once

template <typename T, unsigned short N>
class Vec {
public:
    T elements[N];

    Vec operator+(const Vec& other) const {
        Vec sum{};
        for (unsigned short i = 0; i < N; ++i) {
            sum.elements[i] = elements[i] + other.elements[i];
        }
        return sum;
    }
};
