/*
 * Checks the sound file name helpers and the folder search. Keys 0 to 9 map to digit names and 10
 * and 11 to P and S, with null for keys outside 0 to 11. soundFolderFind takes the given folder
 * when it holds a Sound directory and otherwise falls back to the working directory, returning an
 * empty string when no Sound directory is found. The fixture runs each search in a fresh mkdtemp
 * tree and puts the working directory back afterwards.
 */
#include "media/sound_files.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(SoundFileNames, KeyTonesFollowTheKeyOrder) {
    EXPECT_STREQ(soundKeyWavFile(0), "Sound/DTMF0.wav");
    EXPECT_STREQ(soundKeyWavFile(9), "Sound/DTMF9.wav");
    EXPECT_STREQ(soundKeyWavFile(10), "Sound/DTMFP.wav");
    EXPECT_STREQ(soundKeyWavFile(11), "Sound/DTMFS.wav");
    EXPECT_STREQ(soundKeyToneFile(3, true), "Sound/atone3.pcm");
    EXPECT_STREQ(soundKeyToneFile(10, false), "Sound/utoneP.pcm");
    EXPECT_STREQ(soundKeyToneFile(11, true), "Sound/atoneS.pcm");
    for (int bad : {-1, 12}) {
        EXPECT_EQ(soundKeyWavFile(bad), nullptr);
        EXPECT_EQ(soundKeyToneFile(bad, true), nullptr);
        EXPECT_EQ(soundKeyToneFile(bad, false), nullptr);
    }
}

// Runs in a scratch directory tree and restores the working directory afterwards.
class SoundFolderFind : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so pattern then names the directory it created.
        char pattern[] = "/tmp/dorvex-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        saved_ = fs::current_path();
    }
    void TearDown() override {
        // The working directory is restored before the tree is removed, so the process is not left
        // in a deleted directory.
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    fs::path folderWithSound(const std::string& name) {
        fs::path folder = root_ / name;
        fs::create_directories(folder / "Sound");
        return folder;
    }

    fs::path root_;
    fs::path saved_;
};

TEST_F(SoundFolderFind, CommandLineFolderComesFirst) {
    fs::path given = folderWithSound("given");
    fs::current_path(folderWithSound("work"));
    // The given folder wins although the working directory holds a Sound folder too.
    EXPECT_EQ(soundFolderFind(given.c_str()), given.string());
}

TEST_F(SoundFolderFind, FallsThroughToTheWorkingDirectory) {
    fs::path empty = root_ / "empty";
    fs::create_directories(empty);
    fs::path work = folderWithSound("work");
    fs::current_path(work);
    // A folder without Sound, a null pointer and an empty string all fall through to the working
    // directory.
    EXPECT_EQ(soundFolderFind(empty.c_str()), work.string());
    EXPECT_EQ(soundFolderFind(nullptr), work.string());
    EXPECT_EQ(soundFolderFind(""), work.string());
}

TEST_F(SoundFolderFind, AFileNamedSoundDoesNotCount) {
    fs::path folder = root_ / "plain";
    fs::create_directories(folder);
    {
        // A plain file named Sound is made here; only a directory of that name is expected to
        // count.
        std::FILE* f = std::fopen((folder / "Sound").c_str(), "w");
        std::fclose(f);
    }
    fs::current_path(folder);
    // The test binary's own folder holds no Sound folder either.
    EXPECT_EQ(soundFolderFind(folder.c_str()), "");
}

TEST_F(SoundFolderFind, LongPathsWork) {
    std::string name = "a-folder-name-that-is-long-enough-to-make-the-whole-path-longer-than-the-old-limit";
    fs::path deep = folderWithSound(name + "/" + name + "/" + name);
    // Three copies of the long name plus the temporary root make the path over 255 characters, and
    // both the search and soundPath must keep it whole.
    ASSERT_GT(deep.string().size(), 255u);
    EXPECT_EQ(soundFolderFind(deep.c_str()), deep.string());
    EXPECT_EQ(soundPath(deep.string(), SOUND_RING_FILE), deep.string() + "/Sound/Ring.wav");
}

} // namespace
