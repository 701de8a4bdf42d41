#include <gtest/gtest.h>

#include "platform/pravik/Pravik.h"

// The runtime starts once, on the main thread, as the engine starts it.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char* args[] = {""};
    pravik_set_commandline_arguments(1, args);
    pravik_set_config_dir("Data/Managed");
    pravik_set_data_dir("Data/Managed");
    pravik_init("PRAVIK Root Domain");
    int result = RUN_ALL_TESTS();
    pravik_shutdown();
    return result;
}
