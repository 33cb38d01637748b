# Throughput against size, log-log, one line per contender; natively on the
# left, the 32-bit build under Wine on the right.
# gnuplot -e "prefix='FILE'; native_blocks=N; wine_blocks=M; output='FILE.svg'" throughput.gp
set terminal svg size 1400,720 dynamic font "sans,11"
set output output
set multiplot layout 1,2 title "Throughput by size, English text (higher is better)"
set xlabel "bytes per call"
set ylabel "MB/s"
set logscale xy
set format x "%.0s%cB"
set grid xtics ytics mytics
set key outside below maxrows 5 font "sans,10"
colors = "#1f77b4 #ff7f0e #2ca02c #d62728 #9467bd #8c564b #e377c2 #7f7f7f #17becf #bcbd22 #000000 #aec7e8"
set title "x86-64, g++ 12 -O3"
plot for [i=0:native_blocks-1] prefix.'-native.dat' index i using 1:2 with linespoints \
    lw 2 pt (i % 7) + 1 lc rgb word(colors, i + 1) title columnheader(1)
set title "i686 (MinGW g++ 12 -O3) under Wine 8"
plot for [i=0:wine_blocks-1] prefix.'-wine.dat' index i using 1:2 with linespoints \
    lw 2 pt (i % 7) + 1 lc rgb word(colors, i + 1) title columnheader(1)
unset multiplot
