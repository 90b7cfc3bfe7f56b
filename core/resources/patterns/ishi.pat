TekumaPattern Ver1.0
êŒ;
LINE 0,0,DX,0;
LINE 0,0,0,DY/2;
LINE 0,DY/2,DX,DY/2;
LINE DX/2,DY/2,DX/2,DY;
