/** Steps 4-7 of reading one mapping. */
bool readMapping();
