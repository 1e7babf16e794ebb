#include "NewMessageNotifier.h"

#include "VoiceClip.h"
#include "VoicePlayer.h"
#include "shell/RegistryString.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <pm.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kOriginLive = 1;
constexpr WORD kAlertSoundResource = 105;
// Room for the UTF-8 of a 260-character path.
constexpr int32_t kSoundPathBytes = 260 * 3 + 1;
constexpr int32_t kDefaultPulse = 100;

int32_t ModeFor(const MessageData& record)
{
    const bool voice = record.contentType && std::strcmp(record.contentType, kVoiceContentType) == 0;
    if (record.isGroup)
        return voice ? QV_GetSettingLong(kSettingGroupVoice, NewMessageNotifier::PlayClip)
                     : QV_GetSettingLong(kSettingGroupDefault, NewMessageNotifier::Sound);
    return voice ? QV_GetSettingLong(kSettingPrivateVoice, NewMessageNotifier::PlayClip)
                 : QV_GetSettingLong(kSettingPrivateDefault, NewMessageNotifier::Sound);
}

bool IsMutedGroup(HandleBlock* group)
{
    if (!group)
        return false;
    GroupData data {};
    data.size = sizeof data;
    QV_GetGroupData(group, &data);
    return (data.userFlags & kGroupFlagMuted) != 0;
}

}

NewMessageNotifier::NewMessageNotifier()
    : SingleInstance(Components().newMessageNotifier)
{
    InitializeCriticalSection(&m_lock);
    m_messageComplete.Reset(
        QV_EventSubscribe(&NewMessageNotifier::OnMessageComplete, kEventMessagesNewComplete, this, 0));
}

NewMessageNotifier::~NewMessageNotifier()
{
    m_messageComplete.Reset(); // no new message starts a sound while the player goes
    // The player reads the queue; it stops before the queue goes.
    DeleteComponent(Components().voicePlayer);
    // A running vibration holds the lock and drives the vibrator: both outlive it.
    for (HANDLE thread : m_vibrationThreads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    DeleteCriticalSection(&m_lock);
    m_vibrator.Set(false);
}

int32_t NewMessageNotifier::CapByProfile(int32_t mode)
{
    std::u16string profile = ReadRegistryString(u"ControlPanel\\Profiles", u"ActiveProfile");
    if (profile == u"Meeting")
        return mode > 0 ? Vibrate : mode;
    if (profile == u"Silent")
        return Nothing;
    DWORD overrides = 0;
    int32_t shellMode = -1;
    if (ReadRegistryValue(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", &overrides,
                          sizeof overrides))
        shellMode = static_cast<int32_t>(overrides);
    if (shellMode == 1)
        return mode > 0 ? Vibrate : mode;
    if (shellMode == 2)
        return Nothing;
    return mode;
}

intptr_t NewMessageNotifier::OnMessageComplete(void* context, void* parameter)
{
    auto* notifier = static_cast<NewMessageNotifier*>(context);
    auto message = static_cast<MessageHandle>(parameter);
    MessageData record {};
    record.size = sizeof record;
    QV_GetMessageData(message, &record);
    if (record.origin != kOriginLive)
        return 0; // delivered at sign-in or history
    if (record.isGroup && IsMutedGroup(record.target))
        return 0;
    switch (CapByProfile(ModeFor(record))) {
    case Vibrate:
        notifier->StartVibration();
        break;
    case Sound:
        notifier->PlayAlertSound();
        break;
    case SoundAndVibrate:
        notifier->PlayAlertSound();
        notifier->StartVibration();
        break;
    case PlayClip:
        notifier->QueueVoiceMessage(message);
        break;
    default:
        break;
    }
    return 0;
}

void NewMessageNotifier::PlayAlertSound()
{
    HANDLE audio = SetPowerRequirement(u"WAV1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
    HANDLE speaker = SetPowerRequirement(u"SPK1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
    std::vector<char> path(kSoundPathBytes, '\0');
    QV_GetSettingString(kSettingSoundFile, "", path.data(), kSoundPathBytes);
    bool played = false;
    if (path[0]) {
        std::u16string file = Utf8ToWide(path.data());
        HANDLE opened = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (opened != INVALID_HANDLE_VALUE) {
            CloseHandle(opened);
            played = PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != FALSE;
        }
    }
    if (!played)
        PlaySoundW(MAKEINTRESOURCEW(kAlertSoundResource), GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC);
    if (speaker)
        ReleasePowerRequirement(speaker);
    if (audio)
        ReleasePowerRequirement(audio);
}

void NewMessageNotifier::ForgetFinishedThreads()
{
    auto finished = std::remove_if(m_vibrationThreads.begin(), m_vibrationThreads.end(), [](HANDLE thread) {
        if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0)
            return false;
        CloseHandle(thread);
        return true;
    });
    m_vibrationThreads.erase(finished, m_vibrationThreads.end());
}

void NewMessageNotifier::StartVibration()
{
    ForgetFinishedThreads();
    // Read here, on the UI thread: the settings store holds no lock.
    int32_t pulse = std::max(QV_GetSettingLong(kSettingVibrationTime, kDefaultPulse), 0);
    auto* run = new (std::nothrow) VibrationRun { this, static_cast<DWORD>(pulse) };
    if (!run)
        return;
    HANDLE thread = CreateThread(nullptr, 0, &NewMessageNotifier::VibrationThread, run, 0, nullptr);
    if (!thread) {
        delete run;
        return;
    }
    m_vibrationThreads.push_back(thread);
}

DWORD WINAPI NewMessageNotifier::VibrationThread(LPVOID parameter)
{
    auto* run = static_cast<VibrationRun*>(parameter);
    NewMessageNotifier* notifier = run->notifier;
    const DWORD pulse = run->pulse;
    delete run;
    EnterCriticalSection(&notifier->m_lock);
    notifier->m_vibrator.Set(true);
    Sleep(pulse);
    notifier->m_vibrator.Set(false);
    Sleep(pulse);
    notifier->m_vibrator.Set(true);
    Sleep(pulse);
    notifier->m_vibrator.Set(false);
    LeaveCriticalSection(&notifier->m_lock);
    return 0;
}

void NewMessageNotifier::QueueVoiceMessage(MessageHandle message)
{
    MessageData record {};
    record.size = sizeof record;
    QV_GetMessageData(message, &record);
    // Only a clip is played: any other body would decode as noise.
    if (record.bodyLength <= 0 || !record.contentType || std::strcmp(record.contentType, kVoiceContentType) != 0)
        return;
    m_voiceQueue.push_back(OwnedMessage::Share(message));
    TryPlayNext();
}

void NewMessageNotifier::TryPlayNext()
{
    if (m_voiceQueue.empty() || !QV_AudioTryLock())
        return;
    VoicePlayer::Instance();
    QV_AudioUnlock();
}

NewMessageNotifier* GetNewMessageNotifier()
{
    ComponentTable& components = Components();
    if (!components.newMessageNotifier)
        components.newMessageNotifier = new (std::nothrow) NewMessageNotifier();
    return components.newMessageNotifier;
}
