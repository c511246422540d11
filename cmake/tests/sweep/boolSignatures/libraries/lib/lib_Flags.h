void load (int deck, bool force, bool quiet, bool announce);
