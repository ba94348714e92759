# ctest starts the tests of the highest COST first. A fresh build (as in CI) has no timings of an earlier
# run, so every test costs the same and they start in the order listed: a long battle listed late then
# runs on alone at the end while the other jobs stand idle. These are the suite's longest, in any of its
# builds, longest first; each is named as the plain build and the ThreadSanitizer build ("tsan.") list
# it, and those a build does not hold are skipped. (A value-parameterised test's name ends in its
# parameter's bytes, which no list here could keep up with: the "1v1" seeds are left out; the replays'
# parameter is a plain number of threads.)
cmake_policy(PUSH)
cmake_policy(SET CMP0064 NEW) # if(TEST)
set(long_tests
  "Threads/SeededBattleReplay.OneVOneIsTheSameAsOnEightThreads/On1  # GetParam() = 1"
  "Threads/SeededBattleReplay.OneVOneIsTheSameAsOnEightThreads/On2  # GetParam() = 2"
  "Threads/SeededBattleReplay.OneVOneIsTheSameAsOnEightThreads/On8  # GetParam() = 8"
  ArmyFacingAScatteredEnemy.HuntsDownItsDivisionsOneAfterTheOther
  FieldSimClient.TheOutcomePlaysItsTrackAndMissingBattleSoundsAreWarned
  MeleeDeterminism.SameStateAfter600TicksOnOneAndEightThreads
  OrderedArchers.ShootDownAPassiveDivisionAheadInAnyFormationAndBattleSize
  OrderedArchers.ShootAtADivisionScatteredIntoRemnants
  ArmyTurn.NoDivisionIsSentAcrossAnothersWayAndTheArmyFormsAgain
  ArmyBattleThreads.MeleeBattleIsBitIdenticalOnOneAndEightThreads
  ModuleFuzzTest.DamagedDocumentsNeverCrashTheLoad
  VanillaBattle.TwoArmiesFightUntilOneIsDeadWithoutAnErrorLine
  MainMenu.StartsWithTheHornAndResumesItsOwnMusic
  HeadlessSoak.StressBattleKeepsMemoryFlatPositionsFiniteAndLogsNoError
  FieldSimClient.AnEmptyBattleIsWonOnceAndContinueNeverBringsTheResultsBack)
list(LENGTH long_tests cost)
foreach(name ${long_tests})
  foreach(test ${name} tsan.${name})
    if(TEST ${test})
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
  math(EXPR cost "${cost} - 1")
endforeach()
cmake_policy(POP)
