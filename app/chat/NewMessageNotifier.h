// Tells the user a message has arrived: vibrates, plays the alert sound, both, or plays a received
// voice clip aloud, as the user chose for each kind of message and as the phone's sound profile
// allows. Clips wait in the voice queue while a recording or another clip holds the audio.
#pragma once

#include "shell/ComponentTable.h"
#include "shell/Vibrator.h"

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <toolkit/Timer.h>

#include <windows.h>

#include <deque>

// Integers: the mode for each kind of message (Mode below).
inline constexpr const char* kSettingPrivateDefault = "Notifications/Private/Default";
inline constexpr const char* kSettingGroupDefault = "Notifications/Group/Default";
inline constexpr const char* kSettingPrivateVoice = "Notifications/Private/Voice";
inline constexpr const char* kSettingGroupVoice = "Notifications/Group/Voice";
// Text: the path of the user's alert sound; empty for the program's own.
inline constexpr const char* kSettingSoundFile = "Notifications/Custom/Sound/File";
// Integer, default 100: one vibration pulse and the pause after it, in milliseconds.
inline constexpr const char* kSettingVibrationTime = "Notifications/Custom/Vibration/Time";

class NewMessageNotifier : public SingleInstance<NewMessageNotifier>, private Timer {
public:
    // What a message asks for, by the settings "Notifications/...".
    enum Mode : int32_t { Nothing = 0, Vibrate = 1, Sound = 2, SoundAndVibrate = 3, PlayClip = 4 };

    NewMessageNotifier();
    ~NewMessageNotifier();

    // Queues a clip with a body and plays the queue when the audio is free.
    void QueueVoiceMessage(MessageHandle message);
    // Starts the player on the queue when clips wait and nothing holds the audio.
    void TryPlayNext();
    void PlayAlertSound();
    // Two pulses of the vibrator of the set length with a pause as long, on the notifier's timer;
    // runs asked for while one vibrates follow it, each with the length set when it was asked for.
    void StartVibration();

    // Clips waiting to be played, each holding one reference; the player takes them from the front.
    std::deque<OwnedMessage>& VoiceQueue() { return m_voiceQueue; }

    // The mode after the phone's sound profile has had its say.
    static int32_t CapByProfile(int32_t mode);

private:
    static intptr_t OnMessageComplete(void* context, void* parameter);
    // The next edge of the running vibration: off, on, off, then the next run's first on.
    void OnTimer() override;
    void BeginVibration();

    std::deque<OwnedMessage> m_voiceQueue;
    OwnedSubscription m_messageComplete;
    Vibrator m_vibrator;
    // The pulse lengths of the running vibration (first) and of those waiting for it, in ms.
    std::deque<DWORD> m_vibrations;
    // The edges of the running vibration switched so far (on, off, on, off).
    int m_vibrationEdges { 0 };
};

// The slot's notifier, made on first call; null when it cannot be made.
NewMessageNotifier* GetNewMessageNotifier();
