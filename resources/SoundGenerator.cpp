// Writes the program's bundled alarm sounds: an alarm tone and an electric buzz, 16-bit mono PCM WAV files.
// Run at build time; the output is deterministic so every build bundles the same bytes.
//
// Usage: orvalis-soundgen OUTPUT_FOLDER   (writes Alarm0.Wav and Electr.Wav there)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 22050;

void putU16(std::vector<char>& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void putU32(std::vector<char>& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

void putTag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

bool writeWav(const std::string& path, const std::vector<double>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> out;
    putTag(out, "RIFF");
    putU32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, SampleRate);
    putU32(out, SampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    putTag(out, "data");
    putU32(out, dataBytes);
    for (double s : samples) {
        const double clipped = std::fmax(-1.0, std::fmin(1.0, s));
        putU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32767.0))));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return file.good();
}

// Short linear fades at both ends of a segment keep the joins free of clicks, also when the sound loops.
double fade(int i, int length, int fadeSamples) {
    if (i < fadeSamples)
        return double(i) / fadeSamples;
    if (length - i <= fadeSamples)
        return double(length - i) / fadeSamples;
    return 1.0;
}

// A two-tone siren: 960 Hz and 720 Hz alternating every quarter second, one second in all.
std::vector<double> alarmTone() {
    std::vector<double> samples;
    const int segment = SampleRate / 4;
    const double tones[] = {960.0, 720.0, 960.0, 720.0};
    for (double frequency : tones) {
        for (int i = 0; i < segment; ++i) {
            const double t = double(i) / SampleRate;
            // A touch of the third harmonic makes the tone cut through like a piezo alarm.
            const double wave = std::sin(2 * std::numbers::pi * frequency * t) +
                                0.25 * std::sin(2 * std::numbers::pi * 3 * frequency * t);
            samples.push_back(0.6 * wave * fade(i, segment, 220));
        }
    }
    return samples;
}

// A mains-hum buzz: a clipped 100 Hz wave with its harmonics and a little crackle, in three bursts.
std::vector<double> electricBuzz() {
    std::vector<double> samples;
    std::uint32_t noise = 12345;
    const int burst = SampleRate * 3 / 10;
    const int gap = SampleRate / 30;
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < burst; ++i) {
            const double t = double(i) / SampleRate;
            double wave = 0;
            for (int h = 1; h <= 9; h += 2)
                wave += std::sin(2 * std::numbers::pi * 100.0 * h * t) / h;
            wave = std::fmax(-0.55, std::fmin(0.55, wave * 1.4));
            noise = noise * 1664525u + 1013904223u;
            const double crackle = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.18;
            samples.push_back((wave + crackle) * fade(i, burst, 180));
        }
        samples.insert(samples.end(), gap, 0.0);
    }
    return samples;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = writeWav(folder + "/Alarm0.Wav", alarmTone()) && writeWav(folder + "/Electr.Wav", electricBuzz());
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the sound files into %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
