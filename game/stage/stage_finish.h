// The end of a stage: pictures released, the tally carried into the run, the replay block
// stored, and the next screen chosen.
#pragma once

void FinishStage();
