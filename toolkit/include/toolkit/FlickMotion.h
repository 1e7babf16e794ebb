// The arithmetic of a flick, shared by the scrolling views and the map: the stylus moves of the
// last moments give the speed at the lift, and the speed then decays exponentially, measured in
// pixels per timer period on each axis.
#pragma once

#include <windows.h>

#include <deque>

class FlickMotion {
public:
    // `decayPerPeriod`: the share of its speed a flick keeps over one period of `period` ms.
    FlickMotion(float decayPerPeriod, DWORD period) : m_decayPerPeriod(decayPerPeriod), m_period(period) { }

    // A stylus move of (dx, dy) pixels at `tick`.
    void AddMove(float dx, float dy, DWORD tick);
    // Forgets the moves, so that the lift cannot start a flick.
    void DropMoves() { m_moves.clear(); }
    // At the lift: when the newest move is fresh, takes the speed of the moves of the last 100 ms
    // and starts when it is fast enough on either axis. Forgets the moves; true when it started.
    bool Start(DWORD now);
    // Decays the speed over the periods since the last step and returns the whole pixels to move;
    // the fraction left over is carried into the next step, so the content covers the distance the
    // speed says and moves evenly.
    POINT Step(DWORD now);
    // Caps the speed on each axis at that of moving the given pixels within the 100 ms whose moves
    // make the speed.
    void LimitSpeed(float x, float y);
    // Stands still: no speed and nothing carried over.
    void Halt();
    // Halts and forgets the moves.
    void Reset();
    // Slower on both axes than a flick keeps going.
    bool IsSpent() const;

    float VelocityX() const { return m_velocityX; }
    float VelocityY() const { return m_velocityY; }

private:
    struct Move {
        float dx { 0 };
        float dy { 0 };
        DWORD tick { 0 };
    };

    void DropStaleMoves(DWORD now);

    float m_decayPerPeriod;
    DWORD m_period;
    std::deque<Move> m_moves; // newest first
    float m_velocityX { 0 };
    float m_velocityY { 0 };
    float m_remainderX { 0 };
    float m_remainderY { 0 };
    DWORD m_lastStepTick { 0 };
};
