# A test that cannot run here: fails with MESSAGE, which says what is missing.
message(FATAL_ERROR "${MESSAGE}")
