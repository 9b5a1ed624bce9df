/* Loops forever in its one function, with no header or library. */
void start(void){for(;;);}
