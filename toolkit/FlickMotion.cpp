#include "toolkit/FlickMotion.h"

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds of moves that count towards a flick's speed.
constexpr float kMoveWindow = 100.0f;
// A flick starts above this many pixels per move window, and ends below this speed.
constexpr float kStartDistance = 5.0f;
constexpr float kStopSpeedPerMs = 0.004f;
// The newest move must be this recent at the lift for a flick to start.
constexpr DWORD kFreshMoveMs = 50;

}

void FlickMotion::DropStaleMoves(DWORD now)
{
    // Ages, not tick values, are compared, so the count's wrap does not matter.
    while (!m_moves.empty() && now - m_moves.back().tick > static_cast<DWORD>(kMoveWindow))
        m_moves.pop_back();
}

void FlickMotion::AddMove(float dx, float dy, DWORD tick)
{
    DropStaleMoves(tick);
    m_moves.push_front(Move { dx, dy, tick });
}

bool FlickMotion::Start(DWORD now)
{
    DropStaleMoves(now);
    bool started = false;
    if (!m_moves.empty() && now - m_moves.front().tick < kFreshMoveMs) {
        float sumX = 0;
        float sumY = 0;
        for (const Move& move : m_moves) {
            sumX += move.dx;
            sumY += move.dy;
        }
        const float perPeriod = static_cast<float>(m_period) / kMoveWindow;
        m_velocityX = sumX * perPeriod;
        m_velocityY = sumY * perPeriod;
        const float threshold = kStartDistance * perPeriod;
        started = std::fabs(m_velocityX) > threshold || std::fabs(m_velocityY) > threshold;
        if (started)
            m_lastStepTick = m_moves.front().tick;
    }
    m_moves.clear();
    return started;
}

POINT FlickMotion::Step(DWORD now)
{
    const float periods = static_cast<float>(now - m_lastStepTick) / static_cast<float>(m_period);
    const double factor = std::pow(static_cast<double>(m_decayPerPeriod), static_cast<double>(periods));
    m_velocityX = static_cast<float>(m_velocityX * factor);
    m_velocityY = static_cast<float>(m_velocityY * factor);
    m_lastStepTick = now;
    const float distanceX = m_velocityX + m_remainderX;
    const float distanceY = m_velocityY + m_remainderY;
    const POINT step { static_cast<LONG>(distanceX), static_cast<LONG>(distanceY) };
    m_remainderX = distanceX - static_cast<float>(step.x);
    m_remainderY = distanceY - static_cast<float>(step.y);
    return step;
}

void FlickMotion::LimitSpeed(float x, float y)
{
    const float perPeriod = static_cast<float>(m_period) / kMoveWindow;
    m_velocityX = std::clamp(m_velocityX, -x * perPeriod, x * perPeriod);
    m_velocityY = std::clamp(m_velocityY, -y * perPeriod, y * perPeriod);
}

void FlickMotion::Halt()
{
    m_velocityX = m_velocityY = 0;
    m_remainderX = m_remainderY = 0;
}

void FlickMotion::Reset()
{
    Halt();
    m_moves.clear();
    m_lastStepTick = 0;
}

bool FlickMotion::IsSpent() const
{
    const float stopSpeed = kStopSpeedPerMs * static_cast<float>(m_period);
    return std::fabs(m_velocityX) < stopSpeed && std::fabs(m_velocityY) < stopSpeed;
}
