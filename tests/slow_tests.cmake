# Read by ctest after the discovered GoogleTest lists: the tests that start
# Chromium or tinyproxy, or kill a writer in a loop, carry the label "slow" and
# a longer time limit of their own (`ctest -LE slow` leaves them out). The
# packaging test, a plain add_test, is labelled where it is added.
set(halyard_slow_tests
  ReportFolder.ABrowserShowsEveryRowAndTheTextsAsText
  ConnectionRequestTest.ProxyThenServerCredentialsThroughTinyproxy
  DeviceProfileStoreTest.KilledSaveLeavesTheOldListOrTheNewOne)
set_tests_properties(${halyard_slow_tests} PROPERTIES LABELS "core;slow" TIMEOUT 900)
