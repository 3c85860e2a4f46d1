/* The least a player built on the system's FFmpeg libraries can be: opens a
 * stream, decodes it and converts it to 16-bit stereo at 44.1 kHz, dropping
 * the samples, until the stream ends or SECONDS of audio were decoded.
 *
 *     bench_ffmpeg_floor URL [SECONDS [FORMAT PROBESIZE ANALYZEDURATION]]
 *
 * With FORMAT (an FFmpeg input format name) the input is opened as that
 * format with those probe limits (bytes, microseconds), as the player opens a
 * stream whose server named its format.
 *
 * bench_Peers runs it beside the player so that the memory and CPU of the
 * libraries alone (what linking them costs before any code of ours runs) can
 * be told apart from the player's own, and times its start against the
 * player's: from its start to its exit after the player's cushion of audio. */

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3 && argc != 6) {
        fprintf(stderr, "usage: %s URL [SECONDS [FORMAT PROBESIZE ANALYZEDURATION]]\n", argv[0]);
        return 2;
    }
    const double seconds = argc > 2 ? atof(argv[2]) : 1e9;
    avformat_network_init();
    const AVInputFormat* format = NULL;
    AVDictionary* options = NULL;
    if (argc == 6) {
        format = av_find_input_format(argv[3]);
        if (!format) {
            fprintf(stderr, "no input format %s\n", argv[3]);
            return 2;
        }
        av_dict_set(&options, "probesize", argv[4], 0);
        av_dict_set(&options, "analyzeduration", argv[5], 0);
    }
    AVFormatContext* input = NULL;
    const int opened = avformat_open_input(&input, argv[1], format, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(input, NULL) < 0) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const AVCodec* codec = NULL;
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0) return 1;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, input->streams[index]->codecpar);
    if (avcodec_open2(decoder, codec, NULL) < 0) return 1;

    SwrContext* converter = NULL;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&converter, &stereo, AV_SAMPLE_FMT_S16, 44100, &decoder->ch_layout,
                            decoder->sample_fmt, decoder->sample_rate, 0, NULL) < 0 ||
        swr_init(converter) < 0)
        return 1;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    uint8_t* out = NULL;
    int outSamples = 0;
    double decoded = 0;
    while (decoded < seconds && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                const int wanted = swr_get_out_samples(converter, frame->nb_samples);
                if (wanted > outSamples) {
                    av_freep(&out);
                    if (av_samples_alloc(&out, NULL, 2, wanted, AV_SAMPLE_FMT_S16, 0) < 0) return 1;
                    outSamples = wanted;
                }
                const int converted = swr_convert(converter, &out, outSamples,
                                                  (const uint8_t**)frame->extended_data, frame->nb_samples);
                if (converted > 0) decoded += converted / 44100.0;
            }
        }
        av_packet_unref(packet);
    }
    av_freep(&out);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&converter);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return 0;
}
