// the test the map names for game/lane.cpp
