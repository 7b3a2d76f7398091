# `cmake --graphviz=layers.dot build/<preset>` draws the layers: our libraries and the game,
# without tests, benchmarks, precompiled-header donors or third-party libraries.
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "_tests$" "^dunestrike_bench$" "_pch$" "^allocation_counter$" "^app_window_tests$")
