#include "tools/convert/it_volume_column.h"

#include "player/effect_command.h"

namespace {

// The tone portamento speeds that g0..g9 stand for.
constexpr uint8_t kPortamentoSpeeds[10] = {0, 1, 4, 8, 16, 32, 64, 96, 128, 255};

MappedEffect Command(EffectCommand command, uint8_t param) {
    MappedEffect m;
    m.command = static_cast<uint8_t>(command);
    m.param = param;
    return m;
}

// A slide by x; IT repeats the column's last slide for 0, which is left out here.
MappedEffect Slide(EffectCommand command, uint8_t x, const char* unsupported) {
    MappedEffect m;
    if (x) return Command(command, x);
    m.unsupported = unsupported;
    return m;
}

}  // namespace

MappedVolumeColumn MapItVolumeColumn(uint8_t byte) {
    constexpr const char* kRepeat = "volume-column slide of 0 (IT repeats the column's last one)";
    MappedVolumeColumn m;
    if (byte <= 64) {
        m.hasVolume = true;
        m.volume = ScaleVolume(byte);
    } else if (byte <= 74) {
        m.effect = Slide(EffectCommand::FineVolumeUp, byte - 65, kRepeat);
    } else if (byte <= 84) {
        m.effect = Slide(EffectCommand::FineVolumeDown, byte - 75, kRepeat);
    } else if (byte <= 94) {
        m.effect = Slide(EffectCommand::VolumeSlideUp, byte - 85, kRepeat);
    } else if (byte <= 104) {
        m.effect = Slide(EffectCommand::VolumeSlideDown, byte - 95, kRepeat);
    } else if (byte <= 114) {
        // e and f slide by four times the letter effects' units.
        m.effect =
            Slide(EffectCommand::PortamentoDown, static_cast<uint8_t>((byte - 105) * 4), kRepeat);
    } else if (byte <= 124) {
        m.effect =
            Slide(EffectCommand::PortamentoUp, static_cast<uint8_t>((byte - 115) * 4), kRepeat);
    } else if (byte >= 128 && byte <= 192) {
        // 0..64 onto the centred 0..255 panning parameter, 32 on 128.
        const unsigned pan = (byte - 128u) * 4;
        m.effect = Command(EffectCommand::SetPanning, static_cast<uint8_t>(pan > 255 ? 255 : pan));
    } else if (byte >= 193 && byte <= 202) {
        m.effect = Command(EffectCommand::TonePortamento, kPortamentoSpeeds[byte - 193]);
    } else if (byte >= 203 && byte <= 212) {
        m.effect = Command(EffectCommand::Vibrato, static_cast<uint8_t>(byte - 203));
    }
    return m;
}
