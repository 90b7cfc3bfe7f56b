TekumaPattern Ver1.0
“ñdü;
LINE 0,0,0,DY;
LINE 1,0,1,DY;
