#pragma once

#include "uigamewidget.h"

#include <framework/events/declarations.h>

#include <cstdint>

// A widget that shows a percentage over its padding rectangle: what is not
// reached yet is covered in the widget's background colour, so whatever
// lies below shows through the part reached. Two looks: the clock sweep and
// the frame charge (see FrameCharge), which ends its timer in a short flash.
//
// The widget can run its own timer for a duration: it steps the percentage
// every 33 ms (frame charge) or 100 ms (clock sweep), writes the time left
// as its text and tells scripts through "onProgressUpdate(percent,
// remainingMs, elapsedMs)" and "onProgressFinish()".
//
// The pending step holds the widget weakly: a widget destroyed or dropped
// while its timer runs raises nothing more and is freed.
//
// Threads: the logic thread, except drawSelf (the interface's recording
// task, which reads the clock, the percentage and the flash's end).
class UIProgressRect : public UIGameWidget
{
public:
    static constexpr uint8_t kClockSweep = 0;
    static constexpr uint8_t kFrameCharge = 1;

    UIProgressRect();
    ~UIProgressRect() override;

    void drawSelf(DrawPoolType pool) override;

    // Kept within 0..100.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    // Does not start or restart anything.
    void setDuration(uint32_t duration) { m_duration = duration; }
    uint32_t getDuration() const { return m_duration; }
    // From 0; a zero duration completes at once.
    void start();
    // Back to idle, without callbacks.
    void stop();
    void showTime(bool show);
    void showProgress(bool show);
    // 1 selects the frame charge, any other value the clock sweep.
    void setProgressStyle(uint8_t style);
    uint8_t getProgressStyle() const { return m_progressStyle; }
    void setFrameOnly(bool frameOnly);
    bool isFrameOnly() const { return m_frameOnly; }
    // The frame charge keeps its full border once completed.
    void setHoldCompleteFrame(bool hold);
    bool isHoldCompleteFrame() const { return m_holdCompleteFrame; }
    uint32_t getTimeElapsed() const;
    bool isRunning() const { return m_running; }

protected:
    // After the widget's keys.
    void applyCustomStyle(const ZBMLNodePtr& styleNode) override;

private:
    void scheduleNextUpdate(int delay);
    void step();
    void stepRunning();
    void setTimeText(uint32_t remaining);
    void complete();
    bool isFlashPending(int64_t now) const { return m_completeFlashUntil > now; }
    void drawFrameCharge();

    float m_percent = 0.0f;
    ScheduledEventPtr m_progressEvent;
    uint32_t m_duration = 0;
    uint32_t m_elapsed = 0;
    int64_t m_startTime = 0;
    // 0 for none.
    int64_t m_completeFlashUntil = 0;
    bool m_showTime = true;
    bool m_showProgress = true;
    bool m_running = false;
    bool m_frameOnly = false;
    bool m_holdCompleteFrame = false;
    uint8_t m_progressStyle = kFrameCharge;
};
