#include "NewMessageNotifier.h"

#include "VoiceClip.h"
#include "VoicePlayer.h"

#include <api/Api.h>
#include <common/RegistryValues.h>
#include <common/TextConversion.h>

#include <pm.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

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
    GroupData data = GroupDataOf(group);
    return (data.userFlags & kGroupFlagMuted) != 0;
}

}

NewMessageNotifier::NewMessageNotifier()
    : SingleInstance(Components().newMessageNotifier)
{
    m_messageComplete.Reset(
        QV_EventSubscribe(&NewMessageNotifier::OnMessageComplete, kEventMessagesNewComplete, this, 0));
}

NewMessageNotifier::~NewMessageNotifier()
{
    m_messageComplete.Reset(); // no new message starts a sound while the player goes
    // The player reads the queue; it stops before the queue goes.
    DeleteComponent(Components().voicePlayer);
    // A vibration cut short leaves the motor off.
    StopTimer();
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
    DWORD size = sizeof overrides;
    if (QueryRegistryValue(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", &overrides, size))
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
    MessageData record = MessageDataOf(message);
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

void NewMessageNotifier::StartVibration()
{
    int32_t pulse = std::max(QV_GetSettingLong(kSettingVibrationTime, kDefaultPulse), 0);
    m_vibrations.push_back(static_cast<DWORD>(pulse));
    if (m_vibrations.size() == 1)
        BeginVibration();
}

void NewMessageNotifier::BeginVibration()
{
    m_vibrator.Set(true);
    m_vibrationEdges = 1;
    StartTimer(static_cast<UINT>(m_vibrations.front()));
}

void NewMessageNotifier::OnTimer()
{
    if (m_vibrations.empty()) {
        StopTimer();
        return;
    }
    ++m_vibrationEdges;
    m_vibrator.Set(m_vibrationEdges == 3);
    if (m_vibrationEdges < 4)
        return;
    m_vibrations.pop_front();
    if (m_vibrations.empty())
        StopTimer();
    else
        BeginVibration();
}

void NewMessageNotifier::QueueVoiceMessage(MessageHandle message)
{
    MessageData record = MessageDataOf(message);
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
    return MakeOnce(Components().newMessageNotifier);
}
