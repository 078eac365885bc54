// The verdict sounds as the Linux desktop plays its event sounds: through libcanberra, on the
// session's PulseAudio server (or PipeWire's PulseAudio server), from a worker thread of their
// own so that no key press ever waits for the server.
#pragma once

#include "platform/ports.h"

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

class CanberraSounds final : public Sounds {
  public:
    // Plays each sound from the first of `folders` that holds it; starts the worker, connects
    // nothing yet.
    explicit CanberraSounds(std::vector<std::string> folders);
    // Returns within about 200 ms whatever the server does: a worker stuck in a hung server is
    // left to the end of the process, with everything it uses.
    ~CanberraSounds() override;
    CanberraSounds(const CanberraSounds&) = delete;
    CanberraSounds& operator=(const CanberraSounds&) = delete;

    // Has the worker connect to the sound server now, ahead of the first sound; returns at once.
    void prepare();
    // Hands the sound `nome` ("a.wav"...; a leading "\" or "/" is ignored) to the worker and
    // returns at once. The worker cuts the sound playing and starts this one; a request it has
    // not taken yet is replaced. A missing, cut short or unplayable file is silence.
    void Suona(std::string_view nome) override;

    // What the caller and the worker share; the worker holds it as long as it runs.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

} // namespace platform
