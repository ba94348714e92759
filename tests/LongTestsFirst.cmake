# ctest starts the tests of the highest COST first. A fresh build (as in CI) has no timings of an earlier
# run, so every test costs the same and they start in the order listed: a long battle listed late then
# runs on alone at the end while the other jobs stand idle. These are the suite's longest, in any of its
# builds, longest first; each is named as the plain build and the ThreadSanitizer build ("tsan.") list
# it. They also get more time than the rest: on a loaded machine the replays came within a minute of
# the common limit. A name a build does not hold sets nothing (ctest has no if(TEST): this file runs in
# ctest, where every such test reads as missing, so each name is set unasked). A value-parameterised
# test's name ends in its parameter as the test prints it (OneVOneRun prints its own name).
set(long_tests
  "GameField/OneVOne.NoComputerLedDivisionStandsIdleBesideTheEnemy/PlayerPassiveSeed1  # GetParam() = PlayerPassiveSeed1"
  "GameField/OneVOne.NoComputerLedDivisionStandsIdleBesideTheEnemy/BothUnderTheirAISeed1  # GetParam() = BothUnderTheirAISeed1"
  "Threads/SeededBattleReplay.OneVOneIsTheSameAsOnEightThreads/On1  # GetParam() = 1"
  "Threads/SeededBattleReplay.OneVOneIsTheSameAsOnEightThreads/On2  # GetParam() = 2"
  "Threads/SeededBattleReplay.OneVOneIsTheSameAsOnEightThreads/On8  # GetParam() = 8"
  "Seeds/OneVOne.NoComputerLedDivisionStandsIdleBesideTheEnemy/PlayerPassiveSeed1  # GetParam() = PlayerPassiveSeed1"
  "Seeds/OneVOne.NoComputerLedDivisionStandsIdleBesideTheEnemy/BothUnderTheirAISeed1  # GetParam() = BothUnderTheirAISeed1"
  "Seeds/OneVOne.NoComputerLedDivisionStandsIdleBesideTheEnemy/BothUnderTheirAISeed2  # GetParam() = BothUnderTheirAISeed2"
  "Seeds/OneVOne.NoComputerLedDivisionStandsIdleBesideTheEnemy/BothUnderTheirAISeed3  # GetParam() = BothUnderTheirAISeed3"
  ArmyFacingAScatteredEnemy.HuntsDownItsDivisionsOneAfterTheOther
  ArmyTurn.NoDivisionIsSentAcrossAnothersWayAndTheArmyFormsAgain
  MapOverviewBakeTest.AMapReplacedWhileItsOverviewBakesDrawsItsOwn
  MapOverviewBakeTest.TheFirstFarFrameOfALargeMapGoesOnWhileTheOverviewBakes
  VanillaBattle.TwoArmiesFightUntilOneIsDeadWithoutAnErrorLine
  ArmyBattleThreads.MeleeBattleIsBitIdenticalOnOneAndEightThreads
  MainMenu.StartsWithTheHornAndResumesItsOwnMusic
  FieldSimClient.TheOutcomePlaysItsTrackAndMissingBattleSoundsAreWarned
  MeleeDeterminism.SameStateAfter600TicksOnOneAndEightThreads
  OrderedArchers.ShootDownAPassiveDivisionAheadInAnyFormationAndBattleSize
  OrderedArchers.ShootAtADivisionScatteredIntoRemnants
  ModuleFuzzTest.DamagedDocumentsNeverCrashTheLoad
  HeadlessSoak.StressBattleKeepsMemoryFlatPositionsFiniteAndLogsNoError
  FieldSimClient.AnEmptyBattleIsWonOnceAndContinueNeverBringsTheResultsBack)
list(LENGTH long_tests cost)
foreach(name ${long_tests})
  set_tests_properties(${name} tsan.${name} PROPERTIES COST ${cost} TIMEOUT 1200)
  math(EXPR cost "${cost} - 1")
endforeach()
