#pragma once
// An audio manager for a game test on the audio kit's manual (silent)
// output: the audio module made when none is, the manager created, put in
// the manager table and loaded; Stop releases and destroys all of it again.
class AudioManager;

class TestAudioOutput
{
public:
    // The sample rate and block size (0 keeps the manager's own); null when
    // the manager cannot be created.
    AudioManager* Start(int sampleRate = 0, int blockFrames = 0);
    void Stop();

    AudioManager* Manager() const { return m_Manager; }

private:
    AudioManager* m_Manager = nullptr;
    bool m_CreatedModule = false;
};
