// The sound catalogue as a protocol version's files give it: a JSON
// catalogue and one protobuf sound bank, read from memory through the
// downloads overlay. The first two input bytes give the catalogue's length;
// the catalogue follows, and the rest is the bank, which every bank name the
// catalogue lists reads.

#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>
#include <framework/sound/soundcatalog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::shared_ptr<const std::string> g_catalog;
std::shared_ptr<const std::string> g_bank;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    g_resources.init(nullptr);
    g_resources.setDownloadLookup([](std::string_view path) { return path == "/catalog-sound.json" ? g_catalog : g_bank; });
    std::atexit([] { g_resources.terminate(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t catalogSize = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    g_catalog = std::make_shared<const std::string>(bytes, catalogSize);
    g_bank = std::make_shared<const std::string>(bytes + catalogSize, size - 2 - catalogSize);

    SoundCatalog catalog;
    catalog.loadClientFiles("/downloads/", 1300);
    catalog.loadSoundBank("/downloads/", "bank.dat");
    for (const auto& [id, effect] : catalog.getSoundEffects()) {
        (void)catalog.getRandomSoundIds(id);
        (void)catalog.getSoundEffectType(id);
        (void)catalog.pickAudioFileId(static_cast<uint16_t>(id));
        for (const uint32_t soundId : effect.randomSoundIds)
            (void)catalog.getAudioFileNameById(static_cast<int>(soundId));
    }
    return 0;
}
